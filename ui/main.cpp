// The program block: the application, its title, the main window, the message loop.
#include <QApplication>

#include "ui/TerminationSignals.h"
#include "ui/Unit1.h"

int main(int argc, char** argv) {
    removeTemporariesOnTermination();
    QApplication application(argc, argv);
    // The title of the message boxes and the name of the per-user data folder.
    QApplication::setApplicationName(QStringLiteral("Tesmadil"));
    // Wayland shells match the window to its menu entry, installed under this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.pellumo.Tesmadil"));
    TForm1 Form1(TForm1Services::standard());
    Form1.show();
    return QApplication::exec();
}
