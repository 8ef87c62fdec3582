#pragma once

#include "features/workspaces/models/workspace_model.h"

#include <QColor>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class ProColorPicker;
class Registry;
class ThemedTextField;

// Creates a workspace, or edits one: name, description, icon, colour and the pin flag. An id that
// exists nowhere shows "not found" with a way back; it never turns into a new workspace.
class WorkspaceAddEditPage final : public QWidget {
    Q_OBJECT

public:
    WorkspaceAddEditPage(Registry& registry, std::optional<QString> workspaceId, QWidget* parent = nullptr);

    enum class Mode { Loading, Form, NotFound };
    Mode mode() const { return m_mode; }
    bool isEditing() const { return m_editing.has_value(); }
    bool isSaving() const { return m_saving; }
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
    // Leaves the page; asks first when typed values would be lost.
    void close();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildForm();
    void fill(const WorkspaceModel& workspace);
    void showMode(Mode mode);
    void refreshChoices();
    void refreshSaveButton();
    bool isDirty() const;
    void leave();

    struct Values {
        QString name;
        QString description;
        QString icon;
        QColor color;
        bool pinned = false;
        bool operator==(const Values&) const = default;
    };
    Values current() const;

    Registry& m_registry;
    std::optional<QString> m_workspaceId;
    std::optional<WorkspaceModel> m_editing;
    Mode m_mode = Mode::Loading;
    bool m_started = false;
    bool m_saving = false;
    QString m_icon;
    QColor m_color;
    Values m_initial;
    QStackedWidget* m_modes;
    QWidget* m_loading;
    QWidget* m_notFound;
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
