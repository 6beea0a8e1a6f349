#pragma once

#include <QString>

// Hands a web address to the system, behind an interface so that tests see the address.
// False when nothing could be started to show it (no browser, no opener installed).
class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    virtual bool openUrl(const QString& address) = 0;
};

// The user's default browser, as far as the system can start it.
class DesktopUrlOpener : public UrlOpener {
  public:
    bool openUrl(const QString& address) override;
};
