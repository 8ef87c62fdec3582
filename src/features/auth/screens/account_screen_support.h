#pragma once

#include "core/providers/registry.h"

#include <QString>
#include <functional>

class AccountFrame;
class AccountPrimaryButton;
class QWidget;
struct AccountView;

// Steps the account screens share.
namespace AccountScreens {
// Sets the title bar's text (a fixed English text in every language).
void setTitle(Registry& registry, const QString& title);
// After the frame in which a screen saw the user signed in: on to the workspaces.
void leaveForWorkspaces(QWidget* screen);
// Puts `next` in the place of `screen` in the account flow.
void replaceWith(QWidget* screen, QWidget* next);
// Runs `step` once, after the screen's first frame (called from its showEvent).
void afterFirstFrame(QWidget* screen, bool& done, std::function<void()> step);
// Shows the state on the screen's button (ring while loading) and failure line, and hands over
// to the workspaces the first time the user is signed in.
void followState(QWidget* screen, const AccountView& view, AccountPrimaryButton* button, AccountFrame* frame,
                 bool& handedOver);
} // namespace AccountScreens
