#pragma once

#include <QFrame>

#include <array>
#include <string>
#include <string_view>

class QLabel;

// A status bar of three panels, the last one taking the rest of the width. Each panel keeps
// the GBK bytes it was given.
class StatusPanels : public QFrame {
    Q_OBJECT

  public:
    StatusPanels(int firstWidth, int secondWidth, QWidget* parent = nullptr);

    const std::string& panelText(int index) const;
    void setPanelText(int index, std::string_view bytes);

  private:
    std::array<QLabel*, 3> labels_{};
    std::array<std::string, 3> texts_;
};
