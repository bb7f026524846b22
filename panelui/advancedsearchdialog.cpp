/*
 * Shows the panel's search options in a dialog: keyword, and/or, text part, variants, the scope
 * text, a near limit and a word to exclude, all filled from an initial AdvancedQuery. Query reads
 * the fields back into an AdvancedQuery. accept passes that query to the search function. The
 * dialog closes only when the function returns an empty string; otherwise it stays open with the
 * returned reason shown in red above the buttons.
 */
#include "panelui/advancedsearchdialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/qtstrings.h"

namespace vyn {

namespace {

// Radio buttons in a row inside a titled box.
QGroupBox* RadioRow(QWidget* parent, const QString& title,
                    std::initializer_list<QRadioButton*> buttons) {
    // The box owns the row layout and a QButtonGroup, so the buttons of one row exclude each other
    // but not those of another row; each button is reparented to the box.
    auto* box = new QGroupBox(title, parent);
    auto* row = new QHBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (QRadioButton* button : buttons) {
        button->setParent(box);
        row->addWidget(button);
        group->addButton(button);
    }
    // The stretch keeps the buttons packed to the left instead of spread over the box's width.
    row->addStretch(1);
    return box;
}

}  // namespace

CAdvancedSearchDialog::CAdvancedSearchDialog(QWidget* parent, const AdvancedQuery& initial,
                                             const QString& scopeText, SearchFunction search)
    : QDialog(parent), m_search(std::move(search)) {
    setWindowTitle(QStringLiteral("詳細検索"));
    setAccessibleName(QStringLiteral("詳細検索"));
    setObjectName(QStringLiteral("advancedSearchDialog"));

    m_keyword = new QLineEdit(initial.keyword, this);
    m_keyword->setObjectName(QStringLiteral("advancedKeyword"));
    m_keyword->setAccessibleName(QStringLiteral("キーワード"));

    // These buttons start without a parent; RadioRow makes the group box their parent.
    m_and = new QRadioButton(QStringLiteral("and"));
    m_and->setAccessibleName(QStringLiteral("すべての語を含む（and）"));
    m_or = new QRadioButton(QStringLiteral("or"));
    m_or->setAccessibleName(QStringLiteral("いずれかの語を含む（or）"));
    (initial.andOr == 1 ? m_or : m_and)->setChecked(true);
    QGroupBox* method = RadioRow(this, QStringLiteral("検索方法"), {m_and, m_or});

    m_parts[0] = new QRadioButton(QStringLiteral("全文"));
    m_parts[1] = new QRadioButton(QStringLiteral("正文"));
    m_parts[2] = new QRadioButton(QStringLiteral("注釈"));
    for (QRadioButton* part : m_parts)
        part->setAccessibleName(QStringLiteral("検索対象：") + part->text());
    // part is clamped to 0..2, so an initial part of 7 checks the notes button and -1 checks the
    // whole text.
    m_parts[std::clamp(initial.part, 0, 2)]->setChecked(true);
    QGroupBox* parts =
        RadioRow(this, QStringLiteral("検索対象"), {m_parts[0], m_parts[1], m_parts[2]});

    m_variants = new QCheckBox(QStringLiteral("異体字も検索する"), this);
    m_variants->setAccessibleName(QStringLiteral("異体字も検索する"));
    m_variants->setChecked(initial.variants);

    auto* scope = new QLabel(scopeText, this);
    scope->setObjectName(QStringLiteral("advancedScope"));
    scope->setAccessibleName(QStringLiteral("検索範囲"));
    scope->setWordWrap(true);

    m_nearOn = new QCheckBox(QStringLiteral("近接："), this);
    m_nearOn->setObjectName(QStringLiteral("advancedNearOn"));
    m_nearOn->setAccessibleName(QStringLiteral("近接で絞り込む"));
    m_near = new QSpinBox(this);
    m_near->setObjectName(QStringLiteral("advancedNear"));
    m_near->setAccessibleName(QStringLiteral("近接の文字数"));
    // The spin box takes 1 to kMaxNear only; "no near limit" is carried by the check box, and
    // Query turns it into 0.
    m_near->setRange(1, static_cast<int>(SearchRefinement::kMaxNear));
    m_near->setSuffix(QStringLiteral(" 字以内"));
    // With no near limit in the initial query the box shows 5, unchecked and disabled; an initial
    // near of 12 shows 12 with the box checked.
    m_near->setValue(initial.refinement.near > 0 ? static_cast<int>(initial.refinement.near) : 5);
    m_nearOn->setChecked(initial.refinement.near > 0);
    m_near->setEnabled(m_nearOn->isChecked());
    // The spin box stays enabled exactly while the check box is checked, including the state set
    // just above.
    connect(m_nearOn, &QCheckBox::toggled, m_near, &QWidget::setEnabled);
    auto* nearRow = new QHBoxLayout;
    nearRow->addWidget(m_nearOn);
    nearRow->addWidget(m_near);
    nearRow->addStretch(1);
    auto* nearNote = new QLabel(
        QStringLiteral(
            "すべての語が同じ段落の本文（または同じ注）の中で、最初の語の頭から最後の語の頭まで"
            "この文字数以内に並ぶ箇所だけを数え、印を付けます。"),
        this);
    nearNote->setWordWrap(true);

    m_exclude = new QLineEdit(FromUtf16(initial.refinement.exclude), this);
    m_exclude->setObjectName(QStringLiteral("advancedExclude"));
    m_exclude->setAccessibleName(QStringLiteral("除外する長い語"));
    m_exclude->setPlaceholderText(QStringLiteral("例：舍利 を検索して 舍利弗 を除く"));

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("advancedProblem"));
    m_problem->setAccessibleName(QStringLiteral("検索できない理由"));
    m_problem->setWordWrap(true);
    // The reason stays hidden until accept receives one from the search function.
    m_problem->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_problem->hide();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("キーワード："), m_keyword);
    form->addRow(QStringLiteral("検索範囲："), scope);
    form->addRow(QStringLiteral("除外："), m_exclude);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("検索"));
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QStringLiteral("詳細検索を実行"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CAdvancedSearchDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAdvancedSearchDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(method);
    layout->addWidget(parts);
    layout->addWidget(m_variants);
    layout->addLayout(nearRow);
    layout->addWidget(nearNote);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    // The width is fixed at 440 and the height follows the laid-out contents.
    resize(440, sizeHint().height());
}

AdvancedQuery CAdvancedSearchDialog::Query() const {
    AdvancedQuery query;
    query.keyword = m_keyword->text();
    query.andOr = m_or->isChecked() ? 1 : 0;
    // The part buttons share one exclusive group, so at most one is checked; with none checked the
    // part stays at its default 0.
    for (int part = 0; part < 3; ++part) {
        if (m_parts[part]->isChecked()) query.part = part;
    }
    query.variants = m_variants->isChecked();
    // The spin value counts only while the near box is checked; otherwise near is 0, meaning no
    // near limit.
    query.refinement.near = m_nearOn->isChecked() ? static_cast<std::uint32_t>(m_near->value()) : 0;
    // The exclusion word loses surrounding whitespace, while the keyword is passed on exactly as
    // typed.
    query.refinement.exclude = ToUtf16(m_exclude->text().trimmed());
    return query;
}

void CAdvancedSearchDialog::accept() {
    // Without a search function the problem is empty, so the dialog just closes.
    const QString problem = m_search ? m_search(Query()) : QString();
    if (problem.isEmpty()) {
        QDialog::accept();
        return;
    }
    // The fields keep their values, so the user can correct them and press 検索 again; each press
    // reruns the search function.
    m_problem->setText(problem);
    m_problem->show();
}

}  // namespace vyn
