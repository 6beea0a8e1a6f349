#include "ui/FileDialogs.h"

#include <QFileDialog>

QStringList qtNameFilters(const QString& pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        filters.append(parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')'));
    }
    return filters;
}

QtFileDialogs::QtFileDialogs()
    : open_(std::make_unique<QFileDialog>()), save_(std::make_unique<QFileDialog>()) {
    open_->setAcceptMode(QFileDialog::AcceptOpen);
    open_->setFileMode(QFileDialog::AnyFile);
    open_->setNameFilters(qtNameFilters(QStringLiteral("txt|*.txt|所有文件|*.*")));

    save_->setAcceptMode(QFileDialog::AcceptSave);
    save_->setFileMode(QFileDialog::AnyFile);
    save_->setNameFilters(qtNameFilters(QStringLiteral("*.txt|*.txt|所有文件|*.*")));
    save_->setDefaultSuffix(QStringLiteral("txt"));
    save_->setOption(QFileDialog::DontConfirmOverwrite);

    for (QFileDialog* dialog : {open_.get(), save_.get()}) {
        dialog->setWindowModality(Qt::ApplicationModal);
    }
}

QtFileDialogs::~QtFileDialogs() = default;

// The dialogs live as long as the window, and each keeps the file and the filter last chosen
// in it for its next run.
std::optional<QString> QtFileDialogs::runOpenDialog() {
    return run(*open_);
}
std::optional<QString> QtFileDialogs::runSaveDialog() {
    return run(*save_);
}

std::optional<QString> QtFileDialogs::run(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}
