#pragma once

#include "features/timelines/models/timeline_model.h"
#include "features/timelines/providers/timeline_provider.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcorotask.h>

class FileDialogs;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class Registry;
class ThemedTextField;
class TimePicker;

// The History tab: the stopwatch runs attached to one timeline, with the time each added.
class _HistoryTab final : public QWidget {
    Q_OBJECT

public:
    _HistoryTab(TimelineNotifier* timelines, const TimelineModel& timeline, const QColor& odd, const QColor& even,
                const QColor& text, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    // The rows as shown: day, time of day and the share's duration.
    struct Row {
        QString day;
        QString time;
        QString duration;
        QColor background;
    };
    QList<Row> rows() const { return m_rows; }
    QLabel* emptyLabel() const { return m_empty; }

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> load(QString timelineId);

    TimelineNotifier* m_timelines;
    QColor m_odd;
    QColor m_even;
    QColor m_text;
    bool m_loading = true;
    QList<Row> m_rows;
    QStackedLayout* m_stack;
    QLabel* m_empty;
    QVBoxLayout* m_list;
};

// Creates a timeline or edits one: title, time to spend in (free text or a picked file),
// description and expected time; an existing timeline also shows its run history. An id that
// is not in the loaded list is read from the store; one that exists nowhere shows that the
// timeline was not found.
class TimelineAddEditPage final : public QWidget {
    Q_OBJECT

public:
    TimelineAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> timelineId,
                        QWidget* parent = nullptr);
    ~TimelineAddEditPage() override;

    void setFileDialogs(FileDialogs* dialogs) { m_dialogs = dialogs; }
    void setDiscardConfirmation(std::function<bool(QWidget*)> confirm) { m_confirmDiscard = std::move(confirm); }
    void setBackStep(std::function<void()> back) { m_back = std::move(back); }

    QCoro::Task<> _save();
    QCoro::Task<> _pickFile();
    void requestBack();
    bool hasUnsavedChanges() const;
    void selectTab(int tab);

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isNotFound() const { return m_notFound; }
    int selectedTab() const { return m_tab; }
    const std::optional<TimelineModel>& editedTimeline() const { return m_timeline; }
    QString timeExpect() const { return _timeExpect; }
    void setTimeExpect(const QString& value) { _timeExpect = value; }
    ThemedTextField* titleField() const { return _titleCtrl; }
    ThemedTextField* timeSpendField() const { return _timeSpendCtrl; }
    ThemedTextField* descriptionField() const { return _descCtrl; }
    TimePicker* expectedPicker() const { return m_picker; }
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* pickFileButton() const { return m_pickFile; }
    QWidget* tabStrip() const { return m_tabStrip; }
    QPushButton* editTabButton() const { return m_editTab; }
    QPushButton* historyTabButton() const { return m_historyTab; }
    _HistoryTab* historyTab() const { return m_history; }

Q_SIGNALS:
    void loaded();
    void saved();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> _loadTimeline();
    void buildForm();
    void updateSaveButton();
    void navigateBack();
    QString snapshot() const;

    Registry& m_registry;
    TimelineNotifier* m_timelines;
    QString m_workspaceId;
    std::optional<QString> m_timelineId;
    QString _timeExpect = QStringLiteral("00:00:00");
    std::optional<TimelineModel> m_timeline;
    int m_tab = 0;
    bool m_loading = true;
    bool m_saving = false;
    bool m_notFound = false;
    bool m_shown = false;
    QString m_initial;
    FileDialogs* m_dialogs = nullptr;
    std::function<bool(QWidget*)> m_confirmDiscard;
    std::function<void()> m_back;
    QColor m_odd;
    QColor m_even;
    QColor m_text;

    QStackedLayout* m_stack;
    QWidget* m_loadingView;
    QWidget* m_notFoundView;
    QWidget* m_page = nullptr;
    QWidget* m_tabStrip = nullptr;
    QPushButton* m_editTab = nullptr;
    QPushButton* m_historyTab = nullptr;
    QStackedLayout* m_tabs = nullptr;
    QWidget* m_form = nullptr;
    QPointer<_HistoryTab> m_history;
    ThemedTextField* _titleCtrl = nullptr;
    ThemedTextField* _timeSpendCtrl = nullptr;
    ThemedTextField* _descCtrl = nullptr;
    QPushButton* m_pickFile = nullptr;
    TimePicker* m_picker = nullptr;
    QPushButton* m_saveButton = nullptr;
};
