/*
 * Turns dragging on or off by enabling or disabling the handles.
 */
#include "app/fixed_splitter.h"

namespace palmora {

void CFixedSplitterWnd::SetDragEnabled(bool enabled) {
    dragEnabled_ = enabled;
    for (int i = 0; i < count(); ++i) handle(i)->setEnabled(enabled);
}

} // namespace palmora
