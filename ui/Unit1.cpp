#include "ui/Unit1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>

#include "core/Errors.h"
#include "core/form/DefaultHandler.h"
#include "core/form/FailureText.h"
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

QFont songti(int pixels) {
    QFont font;
    // 宋体 where it is installed, else a CJK face that is.
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("NSimSun"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Droid Sans Fallback")});
    font.setPixelSize(pixels);
    return font;
}

template <class Widget>
Widget* place(Widget* widget, int left, int top, int width, int height) {
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel* label(QWidget* parent, const QString& caption, int left, int top, int width, int height) {
    auto* widget = place(new QLabel(caption, parent), left, top, width, height);
    widget->setTextFormat(Qt::PlainText);
    return widget;
}

// Enter presses the focused button, as Space does: the way of the platform this window comes
// from. (Qt gives Enter to buttons only in dialogs.)
class EnterPressesButton : public QObject {
  public:
    using QObject::QObject;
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

QPushButton* button(QWidget* parent, const QString& caption, int left, int top, int width,
                    int height) {
    auto* made = new QPushButton(caption, parent);
    made->installEventFilter(new EnterPressesButton(made));
    return place(made, left, top, width, height);
}

std::filesystem::path nativePath(const QString& path) {
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());  // Windows names are UTF-16
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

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

TForm1::TForm1(TForm1Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    buildControls();
    connectHandlers();
    runHandler([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::buildControls() {
    setWindowTitle(QStringLiteral("Tesmadil FOR：Windows XP 2000 2003"));
    // A fixed single border: system menu and minimise, no maximise, no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(553, 462);
    move(271, 134);
    setFont(songti(12));
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    try {
        const auto icon = tesmadil::embeddedResources().load("MainIcon", "png");
        setWindowIcon(QPixmap::fromImage(QImage::fromData(
            reinterpret_cast<const uchar*>(icon.data()), static_cast<int>(icon.size()), "PNG")));
    } catch (const tesmadil::Error&) {
        // The window works without its icon.
    }

    // Created first, so the tab control covers it.
    Label3 = label(this, QStringLiteral("..."), 11, 398, 18, 12);

    Image1 = place(new ClickableLabel(this), 0, 0, 553, 65);
    Image1->setCursor(Qt::WhatsThisCursor);
    runHandler([this] {
        Image1->setPixmap(
            QPixmap::fromImage(decodeJpeg(tesmadil::embeddedResources().load("Banner", "jpeg"))));
    });

    Label7 = place(new ClickableLabel(QStringLiteral("捐助Pellumo(俺是穷学生一个)"), this), 8, 422,
                   180, 12);
    Label7->setTextFormat(Qt::PlainText);
    QPalette maroon = Label7->palette();
    maroon.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
    Label7->setPalette(maroon);
    Label7->setFont(songti(12));
    Label7->setCursor(Qt::PointingHandCursor);

    PageControl1 = place(new QTabWidget(this), 0, 68, 553, 341);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("批量繁简互换"));
    PageControl1->addTab(TabSheet2, QStringLiteral("繁简汉字库库"));
    PageControl1->setCurrentWidget(TabSheet1);

    Label1 = label(TabSheet1, QStringLiteral("请输入简体或繁体："), 2, 26, 108, 12);
    MemoHZ = place(new GbkMemo(TabSheet1), 0, 40, 545, 81);
    MemoHZ->setBytes("Pellumo\r\n");
    Buttonopen = button(TabSheet1, QStringLiteral("打开"), 469, 11, 75, 25);
    Label4 = label(TabSheet1, QStringLiteral("简体："), 0, 128, 36, 12);
    EditJT = place(new GbkEdit(TabSheet1), 38, 123, 121, 20);
    Label5 = label(TabSheet1, QStringLiteral("繁体："), 168, 128, 36, 12);
    EditFT = place(new GbkEdit(TabSheet1), 206, 123, 121, 20);
    // The conversions write every entry into both fields; the screen shows them per frame.
    EditJT->setDisplayPaced(true);
    EditFT->setDisplayPaced(true);
    Buttonsave = button(TabSheet1, QStringLiteral("保存"), 469, 131, 75, 25);
    Label2 = label(TabSheet1, QStringLiteral("转换结果："), 0, 146, 60, 12);
    MemoEND = place(new GbkMemo(TabSheet1), 0, 160, 545, 81);
    MemoEND->setDisplayPaced(true);
    MemoEND->setFont(songti(14));
    RadioButtonJTF =
        place(new QRadioButton(QStringLiteral("简体转换繁体"), TabSheet1), 0, 244, 113, 17);
    RadioButtonJTF->setChecked(true);
    RadioButtonFTJ =
        place(new QRadioButton(QStringLiteral("繁体转换简体"), TabSheet1), 112, 244, 113, 17);
    CheckBoxallJF = place(new QCheckBox(QStringLiteral("左右注释 如：国(國) 國(国)"), TabSheet1),
                          232, 244, 177, 17);
    Buttonhtop = button(TabSheet1, QStringLiteral("开始转换(少量 1000字以下)"), 0, 263, 209, 25);
    num = place(new GbkEdit(TabSheet1), 216, 265, 57, 20);
    num->setVisible(false);
    start = button(TabSheet1, QStringLiteral("开始转换(大量)"), 0, 287, 105, 25);
    Buttonstup = button(TabSheet1, QStringLiteral("停止"), 104, 287, 105, 25);
    Label6 = label(TabSheet1, QStringLiteral("替换速度(针对大量替换)："), 216, 294, 144, 12);
    Tzhouqi = place(new GbkEdit(TabSheet1), 360, 289, 49, 20);
    Tzhouqi->setBytes("50");
    // Kept as the field's hint; tooltips are off in this window, so it is never shown.
    Tzhouqi->setProperty("hint", QStringLiteral("1000等于1秒 推荐50"));

    GroupBoxJ = place(new QGroupBox(QStringLiteral("汉字简体库："), TabSheet2), 0, 0, 169, 289);
    ListBoxjdic = place(new QListWidget(GroupBoxJ), 8, 16, 153, 265);
    GroupBoxF = place(new QGroupBox(QStringLiteral("汉字繁体库："), TabSheet2), 176, 0, 169, 289);
    ListBoxFdic = place(new QListWidget(GroupBoxF), 8, 16, 153, 265);
    for (QListWidget* list : {ListBoxjdic, ListBoxFdic}) {
        list->setUniformItemSizes(true);
        list->setSortingEnabled(false);
        list->setStyleSheet(QStringLiteral("QListWidget::item { height: 12px; padding: 0px; }"));
    }

    Buttonclose = button(this, QStringLiteral("退出"), 477, 413, 75, 25);
    Buttonabout = button(this, QStringLiteral("关于"), 392, 413, 75, 25);
    StatusBar = place(new StatusPanels(150, 200, this), 0, 443, 553, 19);
    StatusBar->setPanelText(2, encodeGbk(QStringLiteral("当前版本：V1.03 20061225")));

    Timer = new PacedTimer(this);

    // What a screen reader says for the controls whose captions stand beside them.
    MemoHZ->setAccessibleName(QStringLiteral("请输入简体或繁体"));
    MemoEND->setAccessibleName(QStringLiteral("转换结果"));
    EditJT->setAccessibleName(QStringLiteral("简体"));
    EditFT->setAccessibleName(QStringLiteral("繁体"));
    Tzhouqi->setAccessibleName(QStringLiteral("替换速度(针对大量替换)"));
    Tzhouqi->setAccessibleDescription(QStringLiteral("1000等于1秒 推荐50"));
    ListBoxjdic->setAccessibleName(QStringLiteral("汉字简体库"));
    ListBoxFdic->setAccessibleName(QStringLiteral("汉字繁体库"));
    Image1->setAccessibleName(QStringLiteral("Tesmadil"));
    Image1->setAccessibleDescription(QStringLiteral("打开Pellumo主页"));
    Label1->setBuddy(MemoHZ);
    Label2->setBuddy(MemoEND);
    Label4->setBuddy(EditJT);
    Label5->setBuddy(EditFT);
    Label6->setBuddy(Tzhouqi);

    // Tab order within each parent, as designed.
    const QWidget* const tabSheetOrder[] = {
        MemoHZ,         MemoEND, Buttonhtop, EditJT, EditFT,     CheckBoxallJF, RadioButtonJTF,
        RadioButtonFTJ, num,     Tzhouqi,    start,  Buttonstup, Buttonopen,    Buttonsave};
    QWidget* previous = PageControl1;
    for (const QWidget* widget : tabSheetOrder) {
        QWidget::setTabOrder(previous, const_cast<QWidget*>(widget));
        previous = const_cast<QWidget*>(widget);
    }
    QWidget::setTabOrder(previous, Buttonclose);
    QWidget::setTabOrder(Buttonclose, Buttonabout);
    QWidget::setTabOrder(GroupBoxJ, GroupBoxF);
}

void TForm1::connectHandlers() {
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

void TForm1::runHandler(const std::function<void()>& handler) {
    tesmadil::runInDefaultHandler(handler, [this](std::string_view message) { reportFailure(message); });
}

void TForm1::reportFailure(std::string_view message) {
    try {
        services_.messageBoxes->showFailure(decodeMessage(tesmadil::defaultHandlerText(message)));
    } catch (...) {
        // Nothing may leave a Qt handler; a box that cannot be shown is given up.
    }
}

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
    const auto file = services_.fileDialogs->runOpenDialog();
    if (!file) return std::nullopt;
    return nativePath(*file);
}

std::optional<tesmadil::SaveChoice> TForm1::runSaveDialog(int suggestedType) {
    const auto choice = services_.fileDialogs->runSaveDialog(suggestedType);
    if (!choice) return std::nullopt;
    return tesmadil::SaveChoice{nativePath(choice->file), choice->type};
}

bool TForm1::openUrl(std::string_view address) {
    return services_.urlOpener->openUrl(QString::fromLatin1(address.data(), static_cast<qsizetype>(address.size())));
}

void TForm1::deferClick(std::function<void()> click) {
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
void TForm1::setStatus(std::string_view text) {
    StatusBar->setPanelText(1, text);
}
void TForm1::pumpMessages() {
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
