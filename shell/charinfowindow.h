// CCharInfoWindow: 文字情報, what a character is: the glyph large, its code point,
// radical and strokes, Japanese, Mandarin and Tang readings, the English definition,
// and each form of its variant group with its pages and hits in the open data; each
// form searches itself alone, and one button the whole group.
#pragma once

#include <QWidget>
#include <vector>

#include "panel/charlookup.h"

class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vyn {

class CCharInfoWindow : public QWidget {
    Q_OBJECT

public:
    explicit CCharInfoWindow(QWidget* parent = nullptr);

    // Shows info, replacing what was shown.
    void Show(const CCharLookup::Info& info);
    char32_t Shown() const { return m_shown; }
    // The form buttons, in the order shown (the character itself first).
    const std::vector<QPushButton*>& FormButtons() const { return m_formButtons; }
    QPushButton* GroupButton() const { return m_group; }
    // The text of the fields, by their accessible names ("音読み", "意味", …).
    QString FieldText(const QString& name) const;

signals:
    // A form's button (variants false) or the group's (variants true) was pressed.
    void searchRequested(const QString& keyword, bool variants);

private:
    QLabel* AddField(int row, const QString& name);

    char32_t m_shown = 0;
    QLabel* m_glyph = nullptr;
    QLabel* m_codePoint = nullptr;
    QLabel* m_unknown = nullptr;
    QGridLayout* m_fields = nullptr;
    std::vector<QLabel*> m_fieldLabels;
    QWidget* m_formBox = nullptr;
    QGridLayout* m_forms = nullptr;
    std::vector<QPushButton*> m_formButtons;
    QPushButton* m_group = nullptr;
};

}  // namespace vyn
