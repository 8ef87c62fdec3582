#pragma once

#include "core/providers/registry.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

// The parts the account screens are built from.
class AccountCheckBox;
class AccountEyeToggle;
class AccountFrame;
class AccountLink;
class AccountLinkRow;
class AccountPrimaryButton;
class AccountSession;
class PlainTextLabel;
class ThemedTextField;
struct AccountView;

// What the sign-in, sign-up, reset and two-factor screens share: the account frame filling the
// screen, the session they talk to, and one step after the first frame that sets the title
// bar's text (a fixed English text in every language) and hands on to `onFirstFrame`.
class AccountScreen : public QWidget {
    Q_OBJECT

public:
    AccountFrame* frame() const { return _frame; }

protected:
    // `title` names the title bar, read again whenever the page shows or the language changes.
    AccountScreen(Registry& registry, const QString& objectName, std::function<QString()> title,
                  const QString& icon, const QString& iconStyle, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    // Runs once, after the first frame: by default the checks on the inputs (registerInputs())
    // and the focus in the first checked input.
    virtual void onFirstFrame();

    // A text input the page's validation rules check: `id` is the input's name with the rules,
    // `rule` the rule's path; the rule reads the text trimmed, or as typed (a password).
    struct CheckedInput {
        ThemedTextField* field;
        QString id;
        QString rule;
        bool trimmed = true;
    };
    // The inputs the rules of `page` check, in the order they are shown.
    void setCheckedInputs(const QString& page, const QList<CheckedInput>& inputs);
    // Registers the checked inputs with the validator, the first time it is called, for as long
    // as the screen lives; the screen validates them as its own (validate(id, this)).
    void registerInputs();
    // A centred, wrapping line under the frame's title.
    PlainTextLabel* addSubtitle();

    Registry& _registry;
    AccountSession* _session;
    AccountFrame* _frame;

private:
    std::function<QString()> _title;
    bool _firstFrameDone = false;
    QString _checkedPage;
    QList<CheckedInput> _checkedInputs;
    bool _inputsRegistered = false;
};

// Steps the account screens share.
namespace AccountScreens {
// After the frame in which a screen saw the user signed in: on to the workspaces.
void leaveForWorkspaces(QWidget* screen);
// Puts `next` in the place of `screen` in the account flow.
void replaceWith(QWidget* screen, QWidget* next);
// Shows the state on the screen's button (ring while loading) and failure line, and hands over
// to the workspaces the first time the user is signed in.
void followState(QWidget* screen, const AccountView& view, AccountPrimaryButton* button, AccountFrame* frame,
                 bool& handedOver);
} // namespace AccountScreens
