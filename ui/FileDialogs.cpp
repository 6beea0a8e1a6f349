#include "ui/FileDialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include "core/form/Form.h"


QStringList qtNameFilters(const QString& pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // "*.*" means every file, also one without an extension; here that is "*".
        for (QString& pattern : patterns) {
            if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
        }
        filters.append(parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')'));
    }
    return filters;
}

QtFileDialogs::QtFileDialogs()
    : open_(std::make_unique<QFileDialog>()), save_(std::make_unique<QFileDialog>()) {
    open_->setAcceptMode(QFileDialog::AcceptOpen);
    open_->setFileMode(QFileDialog::AnyFile);
    open_->setNameFilters(qtNameFilters(QString::fromUtf8(tesmadil::kOpenTypes)));

    save_->setAcceptMode(QFileDialog::AcceptSave);
    save_->setFileMode(QFileDialog::AnyFile);
    save_->setNameFilters(qtNameFilters(QString::fromUtf8(tesmadil::kSaveTypes)));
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
    return run(*open_, lastOpen_);
}
std::optional<SaveChoice> QtFileDialogs::runSaveDialog(int suggestedType) {
    if (suggestedType >= 0 && suggestedType < save_->nameFilters().size())
        save_->selectNameFilter(save_->nameFilters().at(suggestedType));
    const auto file = run(*save_, lastSave_);
    if (!file) return std::nullopt;
    return SaveChoice{*file, static_cast<int>(save_->nameFilters().indexOf(save_->selectedNameFilter()))};
}

std::optional<QString> QtFileDialogs::run(QFileDialog& dialog, QString& last) {
    // Back where the last file was, with its name in the box and selected, so that typing a
    // new name replaces it.
    if (!last.isEmpty()) {
        const QFileInfo file(last);
        dialog.setDirectory(file.absolutePath());
        dialog.selectFile(file.fileName());
    }
    QTimer::singleShot(0, &dialog, [&dialog] {
        if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            name->setFocus(Qt::OtherFocusReason);
            name->selectAll();
        }
    });
    const int answer = dialog.exec();
    // A name typed and confirmed with Enter can leave the completer's list open; it would
    // stay over the window and swallow the next click.
    for (QCompleter* completer : dialog.findChildren<QCompleter*>()) {
        if (completer->popup() != nullptr) completer->popup()->hide();
    }
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    last = dialog.selectedFiles().first();
    return last;
}
