#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>
#include <qcorotask.h>

class QWidget;
class QObject;
class Registry;

// Start-up's ringing callback: after the next frame, pushes the ringing page over whatever is
// shown. Dropped when there is no root navigator yet, or when it is gone by then; not pushed, and
// false, when the pages shown are the signed-out ones (the page would give way to the sign-in).
bool showRingingPage(const QString& payload, const std::optional<QString>& ringtonePath);
// Completes once the user's pages are known: a saved sign-in restored or refused, or none to
// restore. Start-up's alarm checks wait for it, so that a page rung at start is not dropped with
// the signed-out pages a moment later.
QCoro::Task<> sessionSettled(Registry& registry);

// Brings the window back from the task bar and to the front, and asks the desktop to flag it
// (task bar highlight, urgency hint) until the user looks at it.
void raiseForAttention(QWidget* window);

// Installs what a ringing alarm or a due reminder does outside the window: raising `window`, and
// desktop notifications through the session bus where a notification service runs. Clicking a
// desktop notification brings the window (with its ringing page) to the front.
void installDesktopAlerts(QWidget* window, Registry* registry, QObject* owner);
// Opens the screen a notice leads to (an event reminder's events tab); nothing when it leads
// nowhere known. A ringing alarm's notice leads to the ringing page, already shown.
void openNoticeTarget(Registry& registry, const QVariantMap& actionData);
