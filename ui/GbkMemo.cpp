#include "ui/GbkMemo.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>
#include <vector>

#include "ui/GbkText.h"

namespace {

// What the box shows for the bytes: the widget keeps lines apart with its own breaks, and
// CR LF and a lone CR show as one.
QString displayText(std::string_view bytes) {
    QString text = decodeGbk(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Beyond this many separate changes a new layout of the whole text is cheaper.
constexpr std::size_t kMaxInPlaceChanges = 20000;

}  // namespace

GbkMemo::GbkMemo(QWidget* parent) : QPlainTextEdit(parent), pacer_(this, [this] { showBytes(); }) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control, as in every other field of the window.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (writing_) return;
        userEdited_ = true;
        ++revision_;
    });
}

// The widget's text with a line break between its lines and every other character as it is
// (its plain-text view would make a no-break space a space and a line separator a break).
QString GbkMemo::heldText() const {
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

QMimeData* GbkMemo::createMimeDataFromSelection() const {
    // What is copied or dragged out is the text as it stands, no-break spaces kept.
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

void GbkMemo::keyPressEvent(QKeyEvent* event) {
    // Shift+Enter breaks the line as Enter does, instead of putting a line separator into the
    // text, which a save would write as a character.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & Qt::ShiftModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                        event->text(), event->isAutoRepeat(), static_cast<quint16>(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

const std::string& GbkMemo::bytes() {
    if (userEdited_) {
        shown_ = heldText();
        QString text = shown_;
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        bytes_ = encodeGbk(text);
        userEdited_ = false;
    }
    return bytes_;
}

void GbkMemo::setBytes(std::string_view bytes) {
    if (this->bytes() == bytes) return;
    bytes_ = bytes;
    ++revision_;
    pacer_.written();
}

void GbkMemo::flushDisplay() {
    pacer_.flush();
}

void GbkMemo::showBytes() {
    if (userEdited_) return;  // the user's edit stands, as any edit after a write does
    QString next = displayText(bytes_);
    writing_ = true;
    if (!replaceInPlace(next)) setPlainText(next);
    writing_ = false;
    shown_ = std::move(next);
}

bool GbkMemo::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Drop:
    case QEvent::ContextMenu:
        flushDisplay();
        break;
    default:
        break;
    }
    return QPlainTextEdit::event(event);
}

// A conversion entry mostly swaps characters one for one, all over the text. Editing just
// those places keeps the layout of the rest, which for a long text is most of a write's cost.
bool GbkMemo::replaceInPlace(const QString& next) {
    if (shown_.isEmpty() || shown_.size() != next.size()) return false;
    std::vector<std::pair<qsizetype, qsizetype>> changes;  // start, length
    const QChar* before = shown_.constData();
    const QChar* after = next.constData();
    for (qsizetype i = 0, size = next.size(); i < size;) {
        if (before[i] == after[i]) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < size && before[i] != after[i])
            ++i;
        changes.emplace_back(start, i - start);
        if (changes.size() > kMaxInPlaceChanges) return false;
    }
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (const auto& [start, length] : changes) {
        cursor.setPosition(static_cast<int>(start));
        cursor.setPosition(static_cast<int>(start + length), QTextCursor::KeepAnchor);
        cursor.insertText(next.mid(start, length));
    }
    cursor.endEditBlock();
    // A program's write is no step the user can undo, as with a new text.
    document()->clearUndoRedoStacks();
    return true;
}
