#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "core/BatchWindow.h"
#include "core/CharDictionary.h"
#include "core/ImmediatePass.h"
#include "core/PacedBatch.h"
#include "core/TextFile.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class ClickableLabel;
class FileDialogs;
class GbkEdit;
class GbkMemo;
class MessageBoxes;
class PacedTimer;
class StatusPanels;
class UrlOpener;

// What the window takes from its surroundings, so that tests can stand in for it.
struct TForm1Services {
    std::shared_ptr<MessageBoxes> messageBoxes;
    // The per-user folder for the dictionary files; an empty text when there is none.
    std::function<QString()> userDataFolder;
    std::shared_ptr<FileDialogs> fileDialogs;
    std::shared_ptr<UrlOpener> urlOpener;

    // Qt's message boxes and file dialogs, the user's application data folder and browser.
    static TForm1Services standard();
};

// The main window: the conversion tab, the dictionary tab, and the handlers of their controls.
// The controls are public, named as the program names them.
class TForm1 : public QWidget, private tesmadil::BatchWindow {
    Q_OBJECT

  public:
    // Builds every control and runs FormCreate, reporting its failure, before returning.
    explicit TForm1(TForm1Services services, QWidget* parent = nullptr);
    ~TForm1() override;

    QLabel* Label3;
    ClickableLabel* Image1;
    ClickableLabel* Label7;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QLabel* Label1;
    GbkMemo* MemoHZ;
    QPushButton* Buttonopen;
    QLabel* Label4;
    GbkEdit* EditJT;
    QLabel* Label5;
    GbkEdit* EditFT;
    QPushButton* Buttonsave;
    QLabel* Label2;
    GbkMemo* MemoEND;
    QRadioButton* RadioButtonJTF;
    QRadioButton* RadioButtonFTJ;
    QCheckBox* CheckBoxallJF;
    QPushButton* Buttonhtop;
    GbkEdit* num;
    QPushButton* start;
    QPushButton* Buttonstup;
    QLabel* Label6;
    GbkEdit* Tzhouqi;
    QWidget* TabSheet2;
    QGroupBox* GroupBoxJ;
    QListWidget* ListBoxjdic;
    QGroupBox* GroupBoxF;
    QListWidget* ListBoxFdic;
    QPushButton* Buttonclose;
    QPushButton* Buttonabout;
    StatusPanels* StatusBar;
    PacedTimer* Timer;

    // Handlers.
    void FormCreate();
    void ButtonhtopClick();
    void startClick();
    void TimerTimer();
    void numChange();
    void ButtonstupClick();
    void ButtoncloseClick();
    void ButtonopenClick();
    void ButtonsaveClick();
    void Image1Click();
    void ButtonaboutClick();
    void Label7Click();

    // The conversions.
    void JTOF();
    void FTOJ();
    void Big_JTOF();
    void Big_FTOJ();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // The shell's folder identifier for the user's history folder, which the dictionary files
    // go to; on this platform it stands for the user's application data folder.
    static constexpr int CSIDL_HISTORY = 0x22;
    QString GetSpecialFolderPath(int folder);

    void buildControls();
    void connectHandlers();
    // Runs a click's handler once the message loop gets to it again.
    void deferClick(void (TForm1::*handler)());
    // The default handler: runs a handler and shows any failure that escapes it.
    void runHandler(const std::function<void()>& handler);
    void reportFailure(std::string_view message);

    // What the conversions read and write.
    const std::string& sourceText() override;
    const std::string& resultText() override;
    void setResultText(std::string_view text) override;
    void clearResult() override;
    void setShownSimplified(std::string_view text) override;
    void setShownTraditional(std::string_view text) override;
    const std::string& shownSimplified() override;
    const std::string& shownTraditional() override;
    void clearEntryFields() override;
    bool annotateChecked() override;
    bool jtfChecked() override;
    bool ftjChecked() override;
    const tesmadil::CharDictionary& dictionary() override;
    void setStatus(std::string_view text) override;
    void pumpMessages() override;
    void showMessage(std::string_view text) override;
    std::optional<std::uint64_t> sourceRevision() override;
    std::optional<std::uint64_t> resultRevision() override;
    const std::string& cursorText() override;
    void setCursorText(std::string_view text) override;
    const std::string& intervalText() override;
    void setTimerEnabled(bool enabled) override;
    void setTimerInterval(std::uint32_t milliseconds) override;

    // Opens a maker's page in the browser, or shows its address where none can be started.
    void openPage(const QString& address);

    TForm1Services services_;
    tesmadil::CharDictionary dictionary_;
    // The encoding of the file last opened, which a save suggests; nothing before any.
    std::optional<tesmadil::FileEncoding> openedEncoding_;
    static const tesmadil::FileEncoding saveTypeEncodings_[8];
    tesmadil::ImmediatePass pass_{*this};
    tesmadil::PacedBatch batch_{*this};
};
