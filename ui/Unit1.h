#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "core/form/Form.h"
#include "core/form/FormWindow.h"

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

// The main window: the conversion tab, the dictionary tab, and the handlers of their controls,
// which run the form's behaviour (tesmadil::Form) over Qt's widgets. The controls are public,
// named as the program names them.
class TForm1 : public QWidget, private tesmadil::FormWindow {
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
    void buildControls();
    // The parts of buildControls, in the order it runs them.
    void setUpWindow();
    void buildBannerAndLink();
    void buildTabs();
    void buildConversionTab();
    void buildDictionaryTab();
    void buildFoot();  // the window's two buttons and its status bar
    void nameForScreenReaders();
    void orderTabs();
    void connectHandlers();
    // The default handler: runs a handler and shows any failure that escapes it.
    void runHandler(const std::function<void()>& handler);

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

    // What the form's start-up, clicks, files and links need.
    std::filesystem::path userDataFolder() override;
    void showLists(const std::vector<std::string>& simplified,
                   const std::vector<std::string>& traditional) override;
    void showDictionarySize(std::string_view label3, std::string_view groupJ,
                            std::string_view groupF, std::string_view panel0) override;
    std::size_t sourceCapacity() override;
    void setSourceText(std::string_view text) override;
    std::optional<std::filesystem::path> runOpenDialog() override;
    std::optional<tesmadil::SaveChoice> runSaveDialog(int suggestedType) override;
    bool openUrl(std::string_view address) override;
    void deferClick(std::function<void()> click) override;
    void reportFailure(std::string_view message) override;
    void passFinished() override;

    TForm1Services services_;
    tesmadil::Form form_{*this};
};
