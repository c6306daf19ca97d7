/*
 * Defines the task list and system vector table; TaskOf searches the list by function pointer.
 */
#include "module/tasks.h"

TaskRec *TaskList = nullptr;
SysVectorEntry SysVectors[256];

const TaskRec *TaskOf(const Symbol *fn) {
    const TaskRec *task = TaskList;
    while (task && task->function != fn) task = task->next;
    return task;
}
