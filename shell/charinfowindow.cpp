/*
 * Builds a top-level window that shows one character: a large glyph, its code point, seven
 * labelled fact fields and a two-column grid of buttons, one for each form of its variant group.
 * The constructor lays out the fixed widgets once; Show then refills them and rebuilds the form
 * buttons each time it is called. A form button emits searchRequested for its form alone with
 * variants false, and the group button emits it for the shown character with variants true. Field
 * labels are created in kFieldNames order, and Show fills them from a values array that must
 * follow the same order.
 */
#include "shell/charinfowindow.h"

#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/qtstrings.h"
#include "shell/bookview.h"

namespace vyn {

namespace {

// The fields under the glyph, in order; their labels' accessible names.
const char* const kFieldNames[] = {"部首", "画数", "音読み", "訓読み", "普通話", "唐代音", "意味"};
// The positions of kFieldNames: kRadical is 0 and kDefinition is 6.
enum Field : int { kRadical, kStrokes, kOn, kKun, kMandarin, kTang, kDefinition };

// Converts each UTF-8 item and joins them with separator; an empty vector gives an empty string,
// which Show displays as "—".
QString Joined(const std::vector<std::string>& items, const QString& separator) {
    QStringList list;
    for (const std::string& item : items) list << FromUtf8(item);
    return list.join(separator);
}

// A character outside the Basic Multilingual Plane becomes a surrogate pair, so the result can
// hold two QChars.
QString CharText(char32_t c) { return QString::fromUcs4(&c, 1); }

}  // namespace

// Qt::Window keeps it a separate top-level window even when it has a parent.
CCharInfoWindow::CCharInfoWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("charInfoWindow"));
    setWindowTitle(QStringLiteral("文字情報"));
    setAccessibleName(QStringLiteral("文字情報"));
    resize(440, 480);

    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    m_glyph = new QLabel(this);
    m_glyph->setObjectName(QStringLiteral("charGlyph"));
    m_glyph->setAccessibleName(QStringLiteral("文字"));
    // The glyph uses the same face as the page view, so it looks the way it does on the page.
    QFont glyphFont(QString::fromLatin1(CBookView::kPageFontFamily));
    glyphFont.setPixelSize(96);
    m_glyph->setFont(glyphFont);
    m_glyph->setMinimumSize(120, 120);
    m_glyph->setAlignment(Qt::AlignCenter);
    m_glyph->setTextInteractionFlags(Qt::TextSelectableByMouse);
    head->addWidget(m_glyph);
    auto* side = new QVBoxLayout;
    m_codePoint = new QLabel(this);
    m_codePoint->setObjectName(QStringLiteral("charCodePoint"));
    m_codePoint->setAccessibleName(QStringLiteral("符号位置"));
    m_codePoint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    side->addWidget(m_codePoint);
    // Show makes this note visible only when facts.known is false.
    m_unknown = new QLabel(QStringLiteral("この文字の読みと意味は収録されていません。"), this);
    m_unknown->setObjectName(QStringLiteral("charUnknown"));
    m_unknown->setWordWrap(true);
    side->addWidget(m_unknown);
    side->addStretch();
    head->addLayout(side, 1);
    layout->addLayout(head);

    m_fields = new QGridLayout;
    int row = 0;
    // Rows 0 to 6 hold the labels in kFieldNames order, and Show's values array relies on that
    // order. A new field needs a matching entry there, because Show indexes values by label
    // position.
    for (const char* name : kFieldNames) m_fieldLabels.push_back(AddField(row++, FromUtf8(name)));
    m_fields->setColumnStretch(1, 1);
    layout->addLayout(m_fields);

    auto* group = new QGroupBox(QStringLiteral("異体字（この資料の頁数・箇所数）"), this);
    group->setObjectName(QStringLiteral("charForms"));
    group->setAccessibleName(QStringLiteral("異体字"));
    auto* groupLayout = new QVBoxLayout(group);
    m_formBox = new QWidget(group);
    m_forms = new QGridLayout(m_formBox);
    m_forms->setContentsMargins(0, 0, 0, 0);
    groupLayout->addWidget(m_formBox);
    m_group = new QPushButton(QStringLiteral("異体字をまとめて検索"), group);
    m_group->setObjectName(QStringLiteral("charSearchGroup"));
    m_group->setAccessibleName(QStringLiteral("異体字をまとめて検索"));
    // m_shown stays 0 until Show runs, so a press before any character is shown emits nothing.
    connect(m_group, &QPushButton::clicked, this, [this] {
        if (m_shown) emit searchRequested(CharText(m_shown), true);
    });
    groupLayout->addWidget(m_group);
    layout->addWidget(group);
}

// Puts the caption in column 0 and the value in column 1. The value's accessible name is the
// caption text, and FieldText looks fields up by that name.
QLabel* CCharInfoWindow::AddField(int row, const QString& name) {
    auto* caption = new QLabel(name, this);
    auto* value = new QLabel(this);
    value->setObjectName(QStringLiteral("charField%1").arg(row));
    value->setAccessibleName(name);
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    caption->setBuddy(value);
    m_fields->addWidget(caption, row, 0, Qt::AlignTop);
    m_fields->addWidget(value, row, 1);
    return value;
}

// A linear search that returns the first label whose accessible name matches; an unknown name
// gives an empty string.
QString CCharInfoWindow::FieldText(const QString& name) const {
    for (QLabel* label : m_fieldLabels) {
        if (label->accessibleName() == name) return label->text();
    }
    return {};
}

void CCharInfoWindow::Show(const CCharLookup::Info& info) {
    const CharFacts& facts = info.facts;
    m_shown = facts.codePoint;
    const QString glyph = CharText(facts.codePoint);
    m_glyph->setText(glyph);
    m_codePoint->setText(FromUtf8(CodePointName(facts.codePoint)));
    m_unknown->setVisible(!facts.known);
    setWindowTitle(QStringLiteral("文字情報 – %1").arg(glyph));

    QString radical;
    // A radical of 0 or less leaves the field empty. Example: radical 85 with 5 residual strokes
    // gives "85 " followed by U+2F54 (0x2F00 + 85 − 1) and "＋5画". Numbers above 214 are shown
    // without a glyph.
    if (facts.radical > 0) {
        // The Kangxi radicals stand in order from U+2F00.
        radical = QStringLiteral("%1 %2 ＋%3画")
                      .arg(facts.radical)
                      .arg(facts.radical <= 214 ? CharText(0x2F00 + facts.radical - 1) : QString())
                      .arg(facts.residualStrokes);
        if (facts.simplifiedRadical) radical += QStringLiteral("（簡体の部首）");
    }
    const QString values[] = {
        radical,
        facts.totalStrokes > 0 ? QStringLiteral("%1画").arg(facts.totalStrokes) : QString(),
        Joined(facts.on, QStringLiteral("・")),
        Joined(facts.kun, QStringLiteral("・")),
        Joined(facts.mandarin, QStringLiteral(" ")),
        FromUtf8(facts.tang),
        FromUtf8(facts.definition),
    };
    for (std::size_t i = 0; i < m_fieldLabels.size(); ++i) {
        m_fieldLabels[i]->setText(values[i].isEmpty() ? QStringLiteral("—") : values[i]);
    }

    // The previous character's buttons are deleted, which also takes them out of m_forms.
    for (QPushButton* button : m_formButtons) delete button;
    m_formButtons.clear();
    int row = 0;
    for (const FormCount& form : info.forms) {
        const QString text = CharText(form.form);
        auto* button = new QPushButton(m_formBox);
        button->setObjectName(QStringLiteral("charForm%1").arg(row));
        button->setText(
            QStringLiteral("%1　%2頁・%3箇所").arg(text).arg(form.pages).arg(form.hits));
        button->setAccessibleName(QStringLiteral("%1だけを検索").arg(text));
        button->setToolTip(QStringLiteral("%1だけを検索する（異体字を含めない）").arg(text));
        QFont font = button->font();
        font.setPointSizeF(font.pointSizeF() * 1.3);
        button->setFont(font);
        connect(button, &QPushButton::clicked, this,
                [this, text] { emit searchRequested(text, false); });
        // Lays the buttons out two per row: forms 0 and 1 fill row 0, and form 2 starts row 1 in
        // the left column.
        m_forms->addWidget(button, row / 2, row % 2);
        m_formButtons.push_back(button);
        ++row;
    }
    // A group search is offered only when the group has more than one form.
    m_group->setEnabled(info.forms.size() > 1);
    // Keeps the current width and fits the height to the new number of form rows.
    resize(width(), sizeHint().height());
}

}  // namespace vyn
