#include "ui/MessageBoxes.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

void showBox(QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QCoreApplication::applicationName(), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    // A message can be copied: a file's name, an address no browser could open.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

}  // namespace

void QtMessageBoxes::showMessage(const QString& text) {
    showBox(QMessageBox::NoIcon, text);
}

void QtMessageBoxes::showFailure(const QString& text) {
    showBox(QMessageBox::Critical, text);
}
