#pragma once

#include "core/managers/validator_manager.h"

#include <QColor>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <qcorotask.h>

class QMargins;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;
class Registry;

// What the feature editors share.
class UserActivityLogger;

namespace EditorSupport {
inline const QColor errorColor = QColor(0xD3, 0x2F, 0x2F);
inline const QColor noticeColor = QColor(0xEF, 0x6C, 0x00);
// Done as asked ("Alarm saved successfully."): green, never the warning orange.
inline const QColor successColor = QColor(0x2E, 0x7D, 0x32);
inline constexpr int messageDurationMs = 3000;

// The indeterminate progress ring, centred, that an editor shows while it reads its record, with
// `text` below it when one is given.
QWidget* busyIndicator(QWidget* parent, const QString& text = QString());

// The colours of an editor's form, from the current palette (the default palette for what it
// lacks): fields, a focused field and text.
struct FormColors {
    QColor field;
    QColor focused;
    QColor text;
};
FormColors formColors(Registry& registry);
// An editor's form that scrolls down, never sideways: `outer` is the page's column (no margins,
// no spacing; a header goes above the scroll area), `column` lays the fields out in the scrolled
// body. The fields go in after, the form's closing stretch last.
struct ScrollingForm {
    QVBoxLayout* outer;
    QScrollArea* scroll;
    QVBoxLayout* column;
};
ScrollingForm scrollingForm(QWidget* page, const QMargins& margins, int spacing);
// The accent-coloured save button that floats over an editor's form (placed by updateSaveButton).
QPushButton* floatingSaveButton(QWidget* parent);
// Logs a failed read of the record an editor opens, under the editor's name.
void logReadFailure(UserActivityLogger* log, const QString& editor, const std::exception& error);

// The record an editor opens: the loaded one of that id, else the stored one (for an editor opened
// before its list was loaded); none when neither knows it. A failed read is logged under the
// editor's name and finds nothing. `read` takes the id and answers a task of the stored one.
// Name the lambda before awaiting this (GCC 12).
template <typename Model, typename Read>
QCoro::Task<std::optional<Model>> findRecord(QList<Model> loaded, QString id, Read read, QString editor,
                                             UserActivityLogger* log) {
    for (const Model& model : loaded) {
        if (model.id == id)
            co_return model;
    }
    try {
        co_return co_await read(id);
    } catch (const std::exception& e) {
        logReadFailure(log, editor, e);
    }
    co_return std::nullopt;
}

// Leaves an editor: back to the page below when there is one, else to the workspace list. False
// when no navigator is there to leave with.
bool navigateBack(QWidget* page);
// Opens a location on the page's router, else on the current one.
void navigateTo(QWidget* page, const QString& location);
// The validation message sink of an editor: hides the current snack bar and shows the message,
// red for errors and orange otherwise, for the given time (3 s when none is given).
ValidationMessageSink messageSink(QWidget* page);
// Asks whether to leave with unsaved changes ("Discard changes?"); true only for Discard (see
// confirmAction: the question goes with the page, answering false).
QCoro::Task<bool> confirmDiscard(QWidget* page);
// A snack bar in the editors' colours.
void showMessage(QWidget* page, const QString& text, bool isError = true);
// A snack bar telling that what was asked for is done, in the success colour.
void showSuccess(QWidget* page, const QString& text);
// Registers the editor's title field under its validation rule, with the editor's message sink,
// for as long as the editor lives; a failure is logged under the editor's name.
void registerTitleRule(Registry& registry, QWidget* page, std::function<QString()> title, const QString& rule,
                       const QString& screen, const QString& field, const QString& editor);
// Whether the title passes the editor's validation rule. A rule that is not registered yet (the
// first frame has not passed) lets the save go on; the rules run on the next save.
bool titleRulePasses(Registry& registry, QWidget* page, const QString& rule);
// The save button's label ("Update" for a stored record, "Create" for a new one, "Saving..." while
// a save runs, when it is disabled), floating at the bottom end of its area, 24 px in.
void updateSaveButton(QPushButton* button, QWidget* area, bool editing, bool saving);
// A failed save: logged under the editor's name with the kind's prefix ("Timing save failed: "),
// and shown in red in the kind's own words.
void reportSaveFailure(QWidget* page, UserActivityLogger* log, const QString& editor,
                       const QString& logPrefix, const std::exception& error,
                       const std::function<QString(const QString&)>& message);
} // namespace EditorSupport
