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
    TimePicker* picker() const { return _picker; }

private:
    TimePicker* _picker;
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

    const std::optional<TimingModel>& editedTiming() const { return _timing; }
    QString date() const { return _date; }
    QString timeStart() const { return _timeStart; }
    QString timeStop() const { return _timeStop; }
    QColor selectedColor() const { return _selectedColor; }
    std::optional<int> markedSwatch() const { return _markedSwatch; }
    ThemedTextField* titleField() const { return _titleCtrl; }
    ThemedTextField* timeSpendField() const { return _timeSpendCtrl; }
    ThemedTextField* descriptionField() const { return _descCtrl; }
    QPushButton* saveButton() const { return _saveButton; }
    QLabel* durationLabel() const { return _duration; }
    QList<QAbstractButton*> swatches() const { return _swatches; }
    ProColorPicker* colorPicker() const { return _colorPicker; }
    TimePickerCard* startCard() const { return _startCard; }
    TimePickerCard* stopCard() const { return _stopCard; }

    // The timing as the form shows it, by the names of its fields.
    static EditorFields::Values values(const TimingModel& timing);

    void setTimes(const QString& start, const QString& stop);
    void chooseColor(const QColor& color, std::optional<int> swatch);

protected:
    DraftPlace draftPlace() const override;
    QString pageTitle() const override;
    void firstFrameShown() override;
    void showSaveState() override;

private:
    QCoro::Task<> _loadTiming();
    void buildForm();
    void fill();
    void updateDuration();
    void nameFields();
    QCoro::Task<std::optional<EditorFields::Values>> storedValues() override;

    TimingsNotifier* _timings;
    QString _workspaceId;
    std::optional<QString> _timingId;
    QString _date;
    QString _timeStart = QStringLiteral("00:00:00");
    QString _timeStop = QStringLiteral("00:00:00");
    QColor _selectedColor = QColor::fromRgba(defaultColor);
    std::optional<int> _markedSwatch;
    std::optional<TimingModel> _timing;

    QWidget* _form = nullptr;
    ThemedTextField* _titleCtrl = nullptr;
    ThemedTextField* _timeSpendCtrl = nullptr;
    ThemedTextField* _descCtrl = nullptr;
    QList<QAbstractButton*> _swatches;
    ProColorPicker* _colorPicker = nullptr;
    TimePickerCard* _startCard = nullptr;
    TimePickerCard* _stopCard = nullptr;
    QLabel* _duration = nullptr;
    QPushButton* _saveButton = nullptr;
};
