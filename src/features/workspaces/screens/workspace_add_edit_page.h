#pragma once

#include "features/workspaces/models/workspace_model.h"
#include "shared/widgets/editor_page.h"

#include <QColor>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class ProColorPicker;
class ThemedTextField;

// Creates a workspace, or edits one: name, description, icon, colour and the pin flag. An id that
// exists nowhere shows "not found" with a way back; it never turns into a new workspace.
class WorkspaceAddEditPage final : public EditorPage {
    Q_OBJECT

public:
    WorkspaceAddEditPage(Registry& registry, std::optional<QString> workspaceId, QWidget* parent = nullptr);

    enum class Mode { Loading, Form, NotFound };
    Mode mode() const;
    bool isEditing() const { return m_editing.has_value(); }
    ThemedTextField* nameField() const { return m_name; }
    ThemedTextField* descriptionField() const { return m_description; }
    QPushButton* saveButton() const { return m_save; }
    QCheckBox* pinSwitch() const { return m_pin; }
    QList<QAbstractButton*> iconTiles() const { return m_iconTiles; }
    QList<QAbstractButton*> swatches() const { return m_swatches; }
    QString chosenIcon() const { return m_icon; }
    QColor chosenColor() const { return m_color; }

    void chooseIcon(const QString& icon);
    void chooseColor(const QColor& color);
    // Saves (a second press while a save runs is ignored).
    void save();
    bool hasUnsavedChanges() const override;

protected:
    QString pageTitle() const override;
    // The workspace is read once the page is first on screen.
    void firstFrameShown() override;
    void showSaveState() override { refreshSaveButton(); }
    void reportSaveFailure(const std::exception& error) override;

private:
    QWidget* buildForm();
    void fill(const WorkspaceModel& workspace);
    void showForm();
    void refreshChoices();
    void refreshSaveButton();

    struct Values {
        QString name;
        QString description;
        QString icon;
        QColor color;
        bool pinned = false;
        bool operator==(const Values&) const = default;
    };
    Values current() const;

    std::optional<QString> m_workspaceId;
    std::optional<WorkspaceModel> m_editing;
    QString m_icon;
    QColor m_color;
    Values m_initial;
    QWidget* m_form;
    ThemedTextField* m_name = nullptr;
    ThemedTextField* m_description = nullptr;
    QList<QAbstractButton*> m_iconTiles;
    QList<QAbstractButton*> m_swatches;
    ProColorPicker* m_custom = nullptr;
    QCheckBox* m_pin = nullptr;
    QLabel* m_pinTitle = nullptr;
    QPushButton* m_save = nullptr;
    QProgressBar* m_saveProgress = nullptr;
};
