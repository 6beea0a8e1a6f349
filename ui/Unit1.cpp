/*
 * Builds the main window from the form layout table, serves as the window that tesmadil::Form
 * reads and writes, and sends each connected handler through one path that reports failures. The
 * constructor builds the widgets, connects their signals, then runs FormCreate. Each connected
 * signal goes through runHandler, so an exception from a handler is shown in a message box instead
 * of leaving Qt's event loop. Handler bodies forward to form_, which calls back through the
 * FormWindow overrides further down. Text fields hold GBK bytes (setBytes and bytes), and text for
 * Qt's own widgets is decoded from GBK first. Widgets are found again by the layout table's ids,
 * which laidOut sets as their object names.
 */
#include "ui/Unit1.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>

#include <type_traits>

#include "core/Errors.h"
#include "core/form/DefaultHandler.h"
#include "core/form/FailureText.h"
#include "core/form/FormLayout.h"
#include "data/EmbeddedResources.h"
#include "ui/ClickableLabel.h"
#include "ui/FileDialogs.h"
#include "ui/GbkEdit.h"
#include "ui/GbkMemo.h"
#include "ui/GbkText.h"
#include "ui/JpegImage.h"
#include "ui/MessageBoxes.h"
#include "ui/PacedTimer.h"
#include "ui/StatusPanels.h"
#include "ui/UrlOpener.h"

namespace {

using Name = tesmadil::ControlName;
using Kind = tesmadil::ControlKind;

// Takes the length from the view, so the text need not end in a NUL; the layout table's strings
// are read as UTF-8.
QString utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Control ids become object names through this function, and findChild looks them up through it
// again, so the names always match.
QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The size is in pixels, as the layout table gives it, not in points.
QFont songti(int pixels) {
    QFont font;
    // 宋体 where it is installed, else a CJK face that is.
    font.setFamilies({utf8(tesmadil::formLayout::window().fontFace), QStringLiteral("宋体"),
                      QStringLiteral("NSimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Droid Sans Fallback")});
    font.setPixelSize(pixels);
    return font;
}

// Enter presses the focused button, as Space does: the way of the platform this window comes
// from. (Qt gives Enter to buttons only in dialogs.)
class EnterPressesButton : public QObject {
  public:
    using QObject::QObject;
    // Only an unmodified Return or keypad Enter is taken: the keypad flag is masked out so keypad
    // Enter counts, while Enter with Ctrl, Shift or Alt passes on untouched. Returning true
    // consumes the key, so no parent also acts on it. The cast to QPushButton holds because
    // button() installs this filter only on the button it is made for.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                static_cast<QPushButton*>(watched)->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Each QPushButton in this file is made here so that it gets the Enter filter; the filter is a
// child of its button and is deleted with it.
QPushButton* button(QWidget* parent) {
    auto* made = new QPushButton(parent);
    made->installEventFilter(new EnterPressesButton(made));
    return made;
}

// A widget given its control's place, name, caption or starting text, font, colour and cursor
// from the window's layout.
template <class Widget>
Widget* laidOut(Widget* widget, Name name) {
    // Which setters apply is chosen at compile time from the widget's type, so one function serves
    // labels, buttons, group boxes, GBK fields and plain widgets.
    const auto& entry = tesmadil::formLayout::control(name);
    QRect place(entry.rect.left, entry.rect.top, entry.rect.width, entry.rect.height);
    if (entry.group) {
        // A child of its group box here, placed in the box.
        const auto& frame = tesmadil::formLayout::control(*entry.group).rect;
        // The layout's rectangle is in window coordinates, so the box's corner is taken away: a
        // box at (8, 40) and a list at (16, 60) put the list at (8, 20) within the box.
        place.translate(-frame.left, -frame.top);
    }
    widget->setGeometry(place);
    widget->setObjectName(latin1(entry.id));
    if constexpr (std::is_base_of_v<QLabel, Widget>) {
        // A picture label keeps no caption, so the pixmap set on it later is what it shows; other
        // labels take plain text, so a caption with markup characters is shown as written.
        if (entry.kind != Kind::Picture) {
            widget->setText(utf8(entry.caption));
            widget->setTextFormat(Qt::PlainText);
        }
    } else if constexpr (std::is_base_of_v<QAbstractButton, Widget>) {
        widget->setText(utf8(entry.caption));
        // Only a checked start state is applied; a new button is already unchecked.
        if (entry.checked) widget->setChecked(true);
    } else if constexpr (std::is_base_of_v<QGroupBox, Widget>) {
        widget->setTitle(utf8(entry.caption));
    }
    // The requires-expression limits this to widgets that have setBytes, the GBK fields, and the
    // start text is handed over as raw bytes, not decoded.
    if constexpr (requires { widget->setBytes(std::string_view()); })
        if (!entry.startText.empty()) widget->setBytes(entry.startText);
    // A font is set only where the control's size differs from the window's, so the rest inherit
    // the window font set in setUpWindow.
    if (entry.fontPixels != tesmadil::formLayout::window().fontPixels)
        widget->setFont(songti(entry.fontPixels));
    if (!entry.shown) widget->setVisible(false);
    if (entry.textColour) {
        // WindowText is the role a label paints its text in; working on a copy of the palette
        // keeps the widget's other colours.
        QPalette colour = widget->palette();
        colour.setColor(QPalette::WindowText, QColor(entry.textColour->red, entry.textColour->green,
                                                     entry.textColour->blue));
        widget->setPalette(colour);
    }
    if (entry.cursor == tesmadil::ControlCursor::Help) widget->setCursor(Qt::WhatsThisCursor);
    if (entry.cursor == tesmadil::ControlCursor::Hand) widget->setCursor(Qt::PointingHandCursor);
    // Kept as the field's hint; tooltips are off in this window, so it is never shown.
    if (!entry.hint.empty()) widget->setProperty("hint", utf8(entry.hint));
    return widget;
}

// Off Windows the path becomes the local 8-bit file name through QFile::encodeName, the form Qt
// itself uses to open files.
std::filesystem::path nativePath(const QString& path) {
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());  // Windows names are UTF-16
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Clears first, so each call replaces the list. Each item is GBK bytes decoded on its own, and all
// are added in one call.
void fillList(QListWidget* list, const std::vector<std::string>& items) {
    list->clear();
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(items.size()));
    for (const auto& item : items)
        texts.append(decodeGbk(item));
    list->addItems(texts);
}

}  // namespace

TForm1Services TForm1Services::standard() {
    return {std::make_shared<QtMessageBoxes>(),
            [] { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); },
            std::make_shared<QtFileDialogs>(), std::make_shared<DesktopUrlOpener>()};
}

// connectHandlers needs every widget that buildControls makes, and FormCreate runs only after
// both.
TForm1::TForm1(TForm1Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    buildControls();
    connectHandlers();
    runHandler([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

// buildTabs makes the sheets that the two tab builders fill. nameForScreenReaders and orderTabs
// come last because they find widgets by object name with findChild, so every control they reach
// must already exist.
void TForm1::buildControls() {
    setUpWindow();
    buildBannerAndLink();
    buildTabs();
    buildConversionTab();
    buildDictionaryTab();
    buildFoot();
    Timer = new PacedTimer(this);
    nameForScreenReaders();
    orderTabs();
}

void TForm1::setUpWindow() {
    const auto& window = tesmadil::formLayout::window();
    setWindowTitle(utf8(window.title));
    // A fixed single border: system menu and minimise, no maximise, no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(window.clientWidth, window.clientHeight);
    move(window.left, window.top);
    setFont(songti(window.fontPixels));
    QPalette face = palette();
    // The window background takes the button face colour; autoFill is needed for a top-level
    // widget to paint its palette's Window colour.
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    try {
        // A failing load throws tesmadil::Error, the only type caught below; bytes that QImage
        // cannot read give a null image and so an empty icon.
        const auto icon = tesmadil::embeddedResources().load("MainIcon", "png");
        setWindowIcon(QPixmap::fromImage(QImage::fromData(
            reinterpret_cast<const uchar*>(icon.data()), static_cast<int>(icon.size()), "PNG")));
    } catch (const tesmadil::Error&) {
        // The window works without its icon.
    }
}

void TForm1::buildBannerAndLink() {
    // Created first, so the tab control covers it.
    Label3 = laidOut(new QLabel(this), Name::Label3);

    Image1 = laidOut(new ClickableLabel(this), Name::Image1);
    // The banner loads inside runHandler: a failure loading or decoding it is reported in a box,
    // and construction goes on without it.
    runHandler([this] {
        Image1->setPixmap(
            QPixmap::fromImage(decodeJpeg(tesmadil::embeddedResources().load("Banner", "jpeg"))));
    });

    Label7 = laidOut(new ClickableLabel(this), Name::Label7);
}

void TForm1::buildTabs() {
    PageControl1 = laidOut(new QTabWidget(this), Name::PageControl1);
    // The sheets are made without a parent; addTab reparents them to the tab widget, which then
    // owns them.
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    const auto& captions = tesmadil::formLayout::window().tabCaptions;
    // tabCaptions is indexed 0 and 1 directly, so the table must give at least two captions.
    PageControl1->addTab(TabSheet1, utf8(captions[0]));
    PageControl1->addTab(TabSheet2, utf8(captions[1]));
    PageControl1->setCurrentWidget(TabSheet1);
}

void TForm1::buildConversionTab() {
    QWidget* const tab = TabSheet1;
    Label1 = laidOut(new QLabel(tab), Name::Label1);
    MemoHZ = laidOut(new GbkMemo(tab), Name::MemoHZ);
    Buttonopen = laidOut(button(tab), Name::Buttonopen);
    Label4 = laidOut(new QLabel(tab), Name::Label4);
    EditJT = laidOut(new GbkEdit(tab), Name::EditJT);
    Label5 = laidOut(new QLabel(tab), Name::Label5);
    EditFT = laidOut(new GbkEdit(tab), Name::EditFT);
    // The conversions write every entry into both fields; the screen shows them per frame.
    EditJT->setDisplayPaced(true);
    EditFT->setDisplayPaced(true);
    Buttonsave = laidOut(button(tab), Name::Buttonsave);
    Label2 = laidOut(new QLabel(tab), Name::Label2);
    MemoEND = laidOut(new GbkMemo(tab), Name::MemoEND);
    MemoEND->setDisplayPaced(true);
    RadioButtonJTF = laidOut(new QRadioButton(tab), Name::RadioButtonJTF);
    RadioButtonFTJ = laidOut(new QRadioButton(tab), Name::RadioButtonFTJ);
    CheckBoxallJF = laidOut(new QCheckBox(tab), Name::CheckBoxallJF);
    Buttonhtop = laidOut(button(tab), Name::Buttonhtop);
    num = laidOut(new GbkEdit(tab), Name::num);
    start = laidOut(button(tab), Name::start);
    Buttonstup = laidOut(button(tab), Name::Buttonstup);
    Label6 = laidOut(new QLabel(tab), Name::Label6);
    Tzhouqi = laidOut(new GbkEdit(tab), Name::Tzhouqi);
}

void TForm1::buildDictionaryTab() {
    // The lists are children of their group boxes, so laidOut moves them by the box's corner.
    GroupBoxJ = laidOut(new QGroupBox(TabSheet2), Name::GroupBoxJ);
    ListBoxjdic = laidOut(new QListWidget(GroupBoxJ), Name::ListBoxjdic);
    GroupBoxF = laidOut(new QGroupBox(TabSheet2), Name::GroupBoxF);
    ListBoxFdic = laidOut(new QListWidget(GroupBoxF), Name::ListBoxFdic);
    const int itemHeight = tesmadil::formLayout::window().listItemHeight;
    // Uniform item sizes and a fixed stylesheet height give each row the layout table's item
    // height; sorting stays off so items keep the order the dictionary gives.
    for (QListWidget* list : {ListBoxjdic, ListBoxFdic}) {
        list->setUniformItemSizes(true);
        list->setSortingEnabled(false);
        list->setStyleSheet(
            QStringLiteral("QListWidget::item { height: %1px; padding: 0px; }").arg(itemHeight));
    }
}

void TForm1::buildFoot() {
    Buttonclose = laidOut(button(this), Name::Buttonclose);
    Buttonabout = laidOut(button(this), Name::Buttonabout);
    const auto& window = tesmadil::formLayout::window();
    // Panel 0 shows the dictionary size (showDictionarySize), panel 1 the status line (setStatus)
    // and panel 2 the version. Panel texts are GBK bytes, so the version panel's UTF-8 is encoded
    // first.
    StatusBar = laidOut(new StatusPanels(window.panelWidths[0], window.panelWidths[1], this),
                        Name::StatusBar);
    StatusBar->setPanelText(2, encodeGbk(utf8(window.versionPanel)));
}

void TForm1::nameForScreenReaders() {
    // What a screen reader says for a box: the caption beside it, which the table puts just
    // ahead of the box (a list's is its group box's), without its colon.
    const auto named = [](const tesmadil::ControlLayout& caption) {
        QString name = utf8(caption.caption);
        if (name.endsWith(QStringLiteral("："))) name.chop(1);
        return name;
    };
    const auto controls = tesmadil::formLayout::controls();
    // i + 1 < size keeps controls[i + 1] in range and runs no pass on an empty table. Labels in
    // the window area are skipped. Each other label must be followed in the table by the box it
    // captions; that box gets its accessible name and becomes the label's buddy for its mnemonic.
    for (std::size_t i = 0; i + 1 < controls.size(); ++i) {
        if (controls[i].kind != Kind::Label || controls[i].area == tesmadil::ControlArea::Window)
            continue;
        auto* const caption = findChild<QLabel*>(latin1(controls[i].id));
        QWidget* const box = findChild<QWidget*>(latin1(controls[i + 1].id));
        box->setAccessibleName(named(controls[i]));
        caption->setBuddy(box);
    }
    // Every control inside a group box is named after that box's caption, colon removed.
    for (const auto& entry : controls)
        if (entry.group)
            findChild<QWidget*>(latin1(entry.id))
                ->setAccessibleName(named(tesmadil::formLayout::control(*entry.group)));
    // Tzhouqi's hint reaches screen readers as its description, since tooltips are off.
    Tzhouqi->setAccessibleDescription(utf8(tesmadil::formLayout::control(Name::Tzhouqi).hint));
    Image1->setAccessibleName(QStringLiteral("Tesmadil"));
    Image1->setAccessibleDescription(QStringLiteral("打开Pellumo主页"));
}

void TForm1::orderTabs() {
    // The table's order within each tab, captions apart: they take no focus. Then the window's
    // buttons after the tab control.
    const auto controlOf = [this](const tesmadil::ControlLayout& entry) {
        return findChild<QWidget*>(latin1(entry.id));
    };
    // The chain starts at the tab control and links the conversion tab's non-label controls in
    // table order; setTabOrder(a, b) puts b straight after a.
    QWidget* previous = PageControl1;
    for (const auto& entry : tesmadil::formLayout::controls()) {
        if (entry.area != tesmadil::ControlArea::ConversionTab || entry.kind == Kind::Label)
            continue;
        QWidget* const widget = controlOf(entry);
        QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    QWidget::setTabOrder(previous, Buttonclose);
    QWidget::setTabOrder(Buttonclose, Buttonabout);
    // The dictionary tab's two group boxes are ordered on their own, apart from the chain above.
    QWidget::setTabOrder(GroupBoxJ, GroupBoxF);
}

void TForm1::connectHandlers() {
    // handle turns a member function into a slot that runs it inside runHandler, so an exception
    // from any handler connected below is reported, not thrown into Qt's event loop.
    const auto handle = [this](void (TForm1::*handler)()) {
        return [this, handler] { runHandler([this, handler] { (this->*handler)(); }); };
    };
    connect(Buttonhtop, &QPushButton::clicked, this, handle(&TForm1::ButtonhtopClick));
    connect(start, &QPushButton::clicked, this, handle(&TForm1::startClick));
    connect(Buttonstup, &QPushButton::clicked, this, handle(&TForm1::ButtonstupClick));
    connect(Buttonclose, &QPushButton::clicked, this, handle(&TForm1::ButtoncloseClick));
    connect(Buttonopen, &QPushButton::clicked, this, handle(&TForm1::ButtonopenClick));
    connect(Buttonsave, &QPushButton::clicked, this, handle(&TForm1::ButtonsaveClick));
    connect(Image1, &ClickableLabel::clicked, this, handle(&TForm1::Image1Click));
    connect(Buttonabout, &QPushButton::clicked, this, handle(&TForm1::ButtonaboutClick));
    connect(Label7, &ClickableLabel::clicked, this, handle(&TForm1::Label7Click));
    connect(Timer, &PacedTimer::tick, this, handle(&TForm1::TimerTimer));
    connect(num, &GbkEdit::changed, this, handle(&TForm1::numChange));
}

// runInDefaultHandler calls the handler and passes the text of a failure that escapes it to
// reportFailure.
void TForm1::runHandler(const std::function<void()>& handler) {
    tesmadil::runInDefaultHandler(handler,
                                  [this](std::string_view message) { reportFailure(message); });
}

void TForm1::reportFailure(std::string_view message) {
    try {
        // The message is put in the default handler's wording, then decoded for the box.
        services_.messageBoxes->showFailure(decodeMessage(tesmadil::defaultHandlerText(message)));
    } catch (...) {
        // Nothing may leave a Qt handler; a box that cannot be shown is given up.
    }
}

// These handlers forward to form_, which holds the behaviour and reaches the widgets again through
// the FormWindow overrides below.
void TForm1::FormCreate() {
    form_.FormCreate();
}
void TForm1::ButtonhtopClick() {
    form_.ButtonhtopClick();
}
void TForm1::startClick() {
    form_.startClick();
}
void TForm1::TimerTimer() {
    form_.TimerTimer();
}
void TForm1::numChange() {
    form_.numChange();
}
void TForm1::ButtonstupClick() {
    form_.ButtonstupClick();
}
void TForm1::ButtoncloseClick() {
    // Goes through closeEvent, which posts a quit instead of closing at once.
    close();
}
void TForm1::ButtonopenClick() {
    form_.ButtonopenClick();
}
void TForm1::ButtonsaveClick() {
    form_.ButtonsaveClick();
}
void TForm1::Image1Click() {
    form_.Image1Click();
}
void TForm1::ButtonaboutClick() {
    form_.ButtonaboutClick();
}
void TForm1::Label7Click() {
    form_.Label7Click();
}
// The four conversions forward to form_ likewise.
void TForm1::JTOF() {
    form_.JTOF();
}
void TForm1::FTOJ() {
    form_.FTOJ();
}
void TForm1::Big_JTOF() {
    form_.Big_JTOF();
}
void TForm1::Big_FTOJ() {
    form_.Big_FTOJ();
}

std::filesystem::path TForm1::userDataFolder() {
    // A missing callback counts as no folder. Trailing slashes are cut, but one character is
    // always kept: "/data/app//" becomes "/data/app", and "/" stays "/". An empty text gives an
    // empty path.
    QString folder = services_.userDataFolder ? services_.userDataFolder() : QString();
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder.isEmpty() ? std::filesystem::path() : nativePath(folder);
}

void TForm1::showLists(const std::vector<std::string>& simplified,
                       const std::vector<std::string>& traditional) {
    fillList(ListBoxjdic, simplified);
    fillList(ListBoxFdic, traditional);
}

void TForm1::showDictionarySize(std::string_view label3, std::string_view groupJ,
                                std::string_view groupF, std::string_view panel0) {
    // Label3 and the group titles are decoded from GBK; the status panel takes the bytes as they
    // are.
    Label3->setText(decodeGbk(label3));
    Label3->resize(Label3->sizeHint().width(), Label3->height());  // grows to fit, in width
    GroupBoxJ->setTitle(decodeGbk(groupJ));
    GroupBoxF->setTitle(decodeGbk(groupF));
    StatusBar->setPanelText(0, panel0);
}

std::size_t TForm1::sourceCapacity() {
    return MemoHZ->capacity();
}
void TForm1::setSourceText(std::string_view text) {
    MemoHZ->setBytes(text);
}

std::optional<std::filesystem::path> TForm1::runOpenDialog() {
    // A cancelled dialog gives nothing; a chosen path is turned into the platform's native form.
    const auto file = services_.fileDialogs->runOpenDialog();
    if (!file) return std::nullopt;
    return nativePath(*file);
}

std::optional<tesmadil::SaveChoice> TForm1::runSaveDialog(int suggestedType) {
    const auto choice = services_.fileDialogs->runSaveDialog(suggestedType);
    if (!choice) return std::nullopt;
    // The chosen file type travels with the path unchanged.
    return tesmadil::SaveChoice{nativePath(choice->file), choice->type};
}

bool TForm1::openUrl(std::string_view address) {
    // The address is read as Latin-1 bytes, and the opener's answer, whether anything could be
    // started, is returned as it is.
    return services_.urlOpener->openUrl(
        QString::fromLatin1(address.data(), static_cast<qsizetype>(address.size())));
}

void TForm1::deferClick(std::function<void()> click) {
    // A zero-delay single shot runs the click after the current event is handled. With this as
    // context, the click is dropped if the window is gone first, and it still runs inside
    // runHandler.
    QTimer::singleShot(0, this, [this, click = std::move(click)] { runHandler(click); });
}

void TForm1::passFinished() {
    // What the pass wrote shows now, not a frame later.
    MemoEND->flushDisplay();
    EditJT->flushDisplay();
    EditFT->flushDisplay();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The window stays as it is; a quit is posted. The loop stops when it reaches it, so a
    // handler that is pumping messages meanwhile runs to its end before the program exits.
    event->ignore();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

const std::string& TForm1::sourceText() {
    return MemoHZ->bytes();
}
const std::string& TForm1::resultText() {
    return MemoEND->bytes();
}
void TForm1::setResultText(std::string_view text) {
    MemoEND->setBytes(text);
}
void TForm1::clearResult() {
    MemoEND->setBytes({});
}
std::optional<std::uint64_t> TForm1::sourceRevision() {
    return MemoHZ->revision();
}
std::optional<std::uint64_t> TForm1::resultRevision() {
    return MemoEND->revision();
}
void TForm1::setShownSimplified(std::string_view text) {
    EditJT->setBytes(text);
}
void TForm1::setShownTraditional(std::string_view text) {
    EditFT->setBytes(text);
}
const std::string& TForm1::shownSimplified() {
    return EditJT->bytes();
}
const std::string& TForm1::shownTraditional() {
    return EditFT->bytes();
}
void TForm1::clearEntryFields() {
    EditJT->setBytes({});
    EditFT->setBytes({});
}
// Only a full check counts: Qt::PartiallyChecked reads as false.
bool TForm1::annotateChecked() {
    return CheckBoxallJF->checkState() == Qt::Checked;
}
bool TForm1::jtfChecked() {
    return RadioButtonJTF->isChecked();
}
bool TForm1::ftjChecked() {
    return RadioButtonFTJ->isChecked();
}
const tesmadil::CharDictionary& TForm1::dictionary() {
    return form_.dictionary();
}
// Panel 1 is the status line; panel 0 is written by showDictionarySize.
void TForm1::setStatus(std::string_view text) {
    StatusBar->setPanelText(1, text);
}
void TForm1::pumpMessages() {
    // Runs pending events, painting and input included, in the middle of a long pass, so other
    // handlers and a close request can run before the pass returns.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
void TForm1::showMessage(std::string_view text) {
    services_.messageBoxes->showMessage(decodeGbk(text));
}
const std::string& TForm1::cursorText() {
    return num->bytes();
}
void TForm1::setCursorText(std::string_view text) {
    num->setBytes(text);
}
const std::string& TForm1::intervalText() {
    return Tzhouqi->bytes();
}
void TForm1::setTimerEnabled(bool enabled) {
    Timer->setEnabled(enabled);
}
void TForm1::setTimerInterval(std::uint32_t milliseconds) {
    Timer->setInterval(milliseconds);
}
