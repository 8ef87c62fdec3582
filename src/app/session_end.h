#pragma once

class QWidget;

// What the end of the user's session (a log-out, the system asking the program to end) does to
// the window, where nothing may ask the user any more: every question, picker, menu and sheet
// open in the application closes as its Cancel or Escape would, and every editor keeps what is
// typed as a draft, offered when that editor opens again (the next start says so).
namespace SessionEnd {
// Before the session manager ends the session, which may yet be cancelled: the editors keep
// their drafts and stay as they are.
void keepTypedWork(QWidget* window);
// The program ends: every page shown goes without asking (RootNavigator::leaveUnasked), each
// editor keeping its draft, so the window closes at once.
void leaveWithoutAsking(QWidget* window);
} // namespace SessionEnd
