#include "dialog_support.h"

#include <QMessageBox>

#include "context/jorv_info.h"

namespace {
constexpr const char *kBoxTitle = "RQ36Dll";
}

QString KeyText(const CJorvInfo &context, const char *key, const char *resourceText) {
    std::string text;
    if (!context.m_MessageTable.GetMessageText(key, text)) return QString::fromUtf8(resourceText);
    return Qs(text);
}

void NameDialog(QWidget *dialog, int id) { dialog->setObjectName(QString("dlg%1").arg(id)); }

void DriverMessage(QWidget *parent, const QString &text) {
    QMessageBox box(QMessageBox::Information, kBoxTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

bool DriverQuestion(QWidget *parent, const QString &text) {
    QMessageBox box(QMessageBox::Question, kBoxTitle, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}
