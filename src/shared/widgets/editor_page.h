#pragma once

#include <QWidget>
#include <exception>
#include <functional>

class QPushButton;
class QStackedLayout;
class Registry;

// The frame the record editors share: a busy indicator while the record is read, a view saying
// the record was not found (with a way back), the question before leaving with unsaved changes,
// the title bar text once the first frame has passed, and the steps of a save.
class EditorPage : public QWidget {
    Q_OBJECT

public:
    ~EditorPage() override;

    // Asks whether to leave with unsaved changes; true leaves.
    void setDiscardConfirmation(std::function<bool(QWidget*)> confirm) {
        m_confirmDiscard = std::move(confirm);
    }
    // Runs instead of the back step (tests, and hosts without a router).
    void setBackStep(std::function<void()> back) { m_back = std::move(back); }

    // The back button: leaves, after asking when something changed.
    void requestBack();
    virtual bool hasUnsavedChanges() const = 0;

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isNotFound() const { return m_notFound; }

Q_SIGNALS:
    void loaded();
    void saved();

protected:
    // Starts on the busy indicator; `notFound` is what the not-found view says.
    EditorPage(Registry& registry, const QString& name, const QString& notFound, QWidget* parent);

    // The title bar text; an empty one leaves the title bar alone.
    virtual QString pageTitle() const { return {}; }
    // Runs once, after the first frame (validation rules register here).
    virtual void firstFrameShown() {}
    // Shows whether a save runs (button label, inputs enabled).
    virtual void showSaveState() = 0;
    // A save went through: what is on screen is now the unchanged state.
    virtual void markSaved() { keepSnapshot(); }
    // The editor's inputs in one text, for editors that tell a change by comparing it with the
    // text kept at the load and at the last save.
    virtual QString snapshot() const { return {}; }
    void keepSnapshot() { m_keptSnapshot = snapshot(); }
    bool snapshotChanged() const { return !m_loading && !m_notFound && snapshot() != m_keptSnapshot; }
    // A save failed: logs and shows it in the editor's words.
    virtual void reportSaveFailure(const std::exception& error) = 0;

    void showEvent(QShowEvent* event) override;

    // Asks whether to leave with unsaved changes; true leaves.
    bool confirmsDiscard();
    // Leaves: the back step when one is set, else back to the page below.
    void navigateBack();
    void showView(QWidget* view);
    void showNotFound();
    QPushButton* notFoundBackButton() const { return m_notFoundBack; }
    // The title bar text, once the page is on screen and the record is read.
    void updateTitleBar();
    // The end of the load: the title bar follows the record, and loaded() is emitted.
    void finishLoading();

    // Whether a save may start: the record is read and known, and no save runs.
    bool canSave() const { return !m_saving && !m_loading && !m_notFound; }
    void beginSave();
    // Leaves the editor after a save.
    void saveSucceeded();
    // Reports the failure and lets the user try again.
    void saveFailed(const std::exception& error);

    Registry& m_registry;
    bool m_loading = true;
    bool m_saving = false;
    bool m_notFound = false;

private:
    QStackedLayout* m_stack;
    QWidget* m_notFoundView;
    QPushButton* m_notFoundBack;
    bool m_shown = false;
    QString m_keptSnapshot;
    std::function<bool(QWidget*)> m_confirmDiscard;
    std::function<void()> m_back;
};
