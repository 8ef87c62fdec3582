#pragma once

#include "features/timelines/models/timeline_model.h"
#include "features/timelines/providers/timeline_provider.h"
#include "shared/widgets/editor_page.h"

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
class TimelineHistoryTab final : public QWidget {
    Q_OBJECT

public:
    TimelineHistoryTab(TimelineNotifier* timelines, const TimelineModel& timeline, const QColor& odd,
                       const QColor& even, const QColor& text, QWidget* parent = nullptr);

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
class TimelineAddEditPage final : public EditorPage {
    Q_OBJECT

public:
    TimelineAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> timelineId,
                        QWidget* parent = nullptr);
    ~TimelineAddEditPage() override;

    void setFileDialogs(FileDialogs* dialogs) { m_dialogs = dialogs; }

    QCoro::Task<> _save();
    QCoro::Task<> _pickFile();
    bool hasUnsavedChanges() const override;
    void selectTab(int tab);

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
    TimelineHistoryTab* historyTab() const { return m_history; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    QString pageTitle() const override;
    void firstFrameShown() override;
    void showSaveState() override;
    void reportSaveFailure(const std::exception& error) override;

private:
    QCoro::Task<> _loadTimeline();
    void buildForm();
    QString snapshot() const override;

    TimelineNotifier* m_timelines;
    QString m_workspaceId;
    std::optional<QString> m_timelineId;
    QString _timeExpect = QStringLiteral("00:00:00");
    std::optional<TimelineModel> m_timeline;
    int m_tab = 0;
    FileDialogs* m_dialogs = nullptr;
    QColor m_odd;
    QColor m_even;
    QColor m_text;

    QWidget* m_page = nullptr;
    QWidget* m_tabStrip = nullptr;
    QPushButton* m_editTab = nullptr;
    QPushButton* m_historyTab = nullptr;
    QStackedLayout* m_tabs = nullptr;
    QWidget* m_form = nullptr;
    QPointer<TimelineHistoryTab> m_history;
    ThemedTextField* _titleCtrl = nullptr;
    ThemedTextField* _timeSpendCtrl = nullptr;
    ThemedTextField* _descCtrl = nullptr;
    QPushButton* m_pickFile = nullptr;
    TimePicker* m_picker = nullptr;
    QPushButton* m_saveButton = nullptr;
};
