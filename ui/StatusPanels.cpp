/*
 * Builds a row of sunken plain-text labels and keeps each panel's GBK bytes beside its label,
 * decoding them only for display.
 */
#include "ui/StatusPanels.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/GbkText.h"

StatusPanels::StatusPanels(int firstWidth, int secondWidth, QWidget* parent) : QFrame(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 1, 0, 0);
    layout->setSpacing(2);
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        labels_[i] = new QLabel(this);
        labels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        labels_[i]->setContentsMargins(2, 0, 2, 0);
        labels_[i]->setTextFormat(Qt::PlainText);
        // Only the last label gets stretch 1, so it takes the width the two fixed-width labels
        // leave.
        layout->addWidget(labels_[i], i == labels_.size() - 1 ? 1 : 0);
    }
    labels_[0]->setFixedWidth(firstWidth);
    labels_[1]->setFixedWidth(secondWidth);
}

const std::string& StatusPanels::panelText(int index) const {
    return texts_.at(static_cast<std::size_t>(index));
}

void StatusPanels::setPanelText(int index, std::string_view bytes) {
    auto& text = texts_.at(static_cast<std::size_t>(index));
    // An unchanged text skips decoding and relabelling; at() throws std::out_of_range for an index
    // outside 0 to 2 before anything changes.
    if (text == bytes) return;
    text = bytes;
    labels_[static_cast<std::size_t>(index)]->setText(decodeGbk(text));
}
