#pragma once

#include "features/timelines/models/timeline_model.h"
#include "features/timelines/providers/timeline_provider.h"
#include "shared/widgets/editor_page.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcorotask.h>

class FileDialogs;
class QLabel;
template <typename Item> class KeyedRows;
class AppDatabase;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class Registry;
class ThemedTextField;
class TimePicker;

// The History tab: the stopwatch runs attached to one timeline, with the time each added; it
// follows the runs' shares as they are written (an upload here, a pull, a run that ends).
class TimelineHistoryTab final : public QWidget {
    Q_OBJECT

public:
    TimelineHistoryTab(TimelineNotifier* timelines, AppDatabase* store, const TimelineModel& timeline,
                       const QColor& odd, const QColor& even, const QColor& text, QWidget* parent = nullptr);
    ~TimelineHistoryTab() override;

    bool isLoading() const { return _loading; }
    // The rows as shown: day, time of day and the share's duration.
    struct Row {
        QString day;
        QString time;
        QString duration;
        QColor background;
        // The share's own row.
        QString id;
        bool operator==(const Row&) const = default;
    };
    QList<Row> rows() const { return _rows; }
    QLabel* emptyLabel() const { return _empty; }

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> load();
    QWidget* makeRow(const Row& row) const;

    TimelineNotifier* _timelines;
    QString _timelineId;
    QColor _odd;
    QColor _even;
    QColor _text;
    bool _loading = true;
    int _reads = 0;
    QList<Row> _rows;
    QStackedLayout* _stack;
    QLabel* _empty;
    QVBoxLayout* _list;
    std::unique_ptr<KeyedRows<Row>> _keyed;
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

    void setFileDialogs(FileDialogs* dialogs) { _dialogs = dialogs; }

    QCoro::Task<> _save();
    QCoro::Task<> _pickFile();
    void selectTab(int tab);

    int selectedTab() const { return _tab; }
    const std::optional<TimelineModel>& editedTimeline() const { return _timeline; }
    QString timeExpect() const { return _timeExpect; }
    void setTimeExpect(const QString& value) { _timeExpect = value; }
    ThemedTextField* titleField() const { return _titleCtrl; }
    ThemedTextField* timeSpendField() const { return _timeSpendCtrl; }
    ThemedTextField* descriptionField() const { return _descCtrl; }
    TimePicker* expectedPicker() const { return _picker; }
    QPushButton* saveButton() const { return _saveButton; }
    QPushButton* pickFileButton() const { return _pickFileButton; }
    QWidget* tabStrip() const { return _tabStrip; }
    QPushButton* editTabButton() const { return _editTab; }
    QPushButton* historyTabButton() const { return _historyTab; }
    TimelineHistoryTab* historyTab() const { return _history; }

protected:
    DraftPlace draftPlace() const override;
    QString pageTitle() const override;
    void firstFrameShown() override;
    void showSaveState() override;
    QCoro::Task<std::optional<EditorFields::Values>> storedValues() override;

private:
    QCoro::Task<> _loadTimeline();
    void buildForm();
    // The timeline as the form shows it, by the names of fields().
    static EditorFields::Values values(const TimelineModel& timeline);
    void nameFields();

    TimelineNotifier* _timelines;
    QString _workspaceId;
    std::optional<QString> _timelineId;
    QString _timeExpect = QStringLiteral("00:00:00");
    std::optional<TimelineModel> _timeline;
    int _tab = 0;
    FileDialogs* _dialogs = nullptr;
    QColor _odd;
    QColor _even;
    QColor _text;

    QWidget* _page = nullptr;
    QWidget* _tabStrip = nullptr;
    QPushButton* _editTab = nullptr;
    QPushButton* _historyTab = nullptr;
    QStackedLayout* _tabs = nullptr;
    QWidget* _form = nullptr;
    QPointer<TimelineHistoryTab> _history;
    ThemedTextField* _titleCtrl = nullptr;
    ThemedTextField* _timeSpendCtrl = nullptr;
    ThemedTextField* _descCtrl = nullptr;
    QPushButton* _pickFileButton = nullptr;
    TimePicker* _picker = nullptr;
    QPushButton* _saveButton = nullptr;
};
