#pragma once

#include "features/timings/models/timing_model.h"
#include "shared/widgets/editor_page.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcorotask.h>

class QAbstractButton;
class QLabel;
class QPushButton;
class Registry;
class ThemedTextField;
class TimePicker;
class ProColorPicker;
class TimingsNotifier;

// One of the two time cards: a label over a time picker.
class TimePickerCard final : public QWidget {
    Q_OBJECT

public:
    TimePickerCard(const QString& label, const QString& time, const QColor& background, const QColor& text,
                   std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);
    TimePicker* picker() const { return m_picker; }

private:
    TimePicker* m_picker;
};

// Creates a timing or edits one: title, time to spend in, colour, description, start and stop,
// with the duration between them. An id that is not in the loaded day is read from the store;
// an id that exists nowhere shows that the timing was not found.
class TimingAddEditPage final : public EditorPage {
    Q_OBJECT

public:
    static const QList<QColor>& swatchColors();
    static constexpr QRgb defaultColor = 0xFF2196F3;

    TimingAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> timingId,
                      std::optional<QString> date, QWidget* parent = nullptr);
    ~TimingAddEditPage() override;

    QCoro::Task<> _save();
    QString _calculateDuration() const;
    bool hasUnsavedChanges() const override;

    const std::optional<TimingModel>& editedTiming() const { return m_timing; }
    QString date() const { return _date; }
    QString timeStart() const { return _timeStart; }
    QString timeStop() const { return _timeStop; }
    QColor selectedColor() const { return _selectedColor; }
    std::optional<int> markedSwatch() const { return m_markedSwatch; }
    ThemedTextField* titleField() const { return _titleCtrl; }
    ThemedTextField* timeSpendField() const { return _timeSpendCtrl; }
    ThemedTextField* descriptionField() const { return _descCtrl; }
    QPushButton* saveButton() const { return m_saveButton; }
    QLabel* durationLabel() const { return m_duration; }
    QList<QAbstractButton*> swatches() const { return m_swatches; }
    ProColorPicker* colorPicker() const { return m_colorPicker; }
    TimePickerCard* startCard() const { return m_startCard; }
    TimePickerCard* stopCard() const { return m_stopCard; }

    void setTimes(const QString& start, const QString& stop);
    void chooseColor(const QColor& color, std::optional<int> swatch);

protected:
    void resizeEvent(QResizeEvent* event) override;
    QString pageTitle() const override;
    void firstFrameShown() override;
    void showSaveState() override;
    void reportSaveFailure(const std::exception& error) override;

private:
    QCoro::Task<> _loadTiming();
    void buildForm();
    void fill();
    void updateDuration();
    QString snapshot() const override;

    TimingsNotifier* m_timings;
    QString m_workspaceId;
    std::optional<QString> m_timingId;
    QString _date;
    QString _timeStart = QStringLiteral("00:00:00");
    QString _timeStop = QStringLiteral("00:00:00");
    QColor _selectedColor = QColor::fromRgba(defaultColor);
    std::optional<int> m_markedSwatch;
    std::optional<TimingModel> m_timing;

    QWidget* m_form = nullptr;
    ThemedTextField* _titleCtrl = nullptr;
    ThemedTextField* _timeSpendCtrl = nullptr;
    ThemedTextField* _descCtrl = nullptr;
    QList<QAbstractButton*> m_swatches;
    ProColorPicker* m_colorPicker = nullptr;
    TimePickerCard* m_startCard = nullptr;
    TimePickerCard* m_stopCard = nullptr;
    QLabel* m_duration = nullptr;
    QPushButton* m_saveButton = nullptr;
};
