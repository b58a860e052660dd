// The schedule server in the window: toolbar buttons, refreshes, notes panel.
#include "serverpanel.h"

#include "mainwindow.h"
#include "messagepanels.h"
#include "schedulepage.h"
#include "settingspage.h"
#include "style.h"
#include "widgets.h"

#include "core/helpers.h"
#include "schedule/daytable.h"
#include "server/markup.h"
#include "server/publmarks.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace raspedit::ui {

namespace {

// The outer bubble (Rct_soob1): author, post and time over the coloured text;
// the delete circle stands 5 from the top and 25 in from the right edge.
class NoteBubble : public QFrame
{
public:
    explicit NoteBubble(QWidget *parent) : QFrame(parent) {}
    RectButton *circle = nullptr;

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QFrame::resizeEvent(e);
        if (circle)
            circle->move(width() - 25, 5);
    }
};

// One line of the bubble's head (author, post): it gives way to the time and
// the delete circle and shows "…" where it is cut, with the whole text as hint.
class ElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override
    {
        QSize s = QLabel::minimumSizeHint();
        s.setWidth(std::min(s.width(), fontMetrics().horizontalAdvance(QStringLiteral("W…"))));
        return s;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        const QRect r = contentsRect();
        p.drawText(r, int(alignment()) | Qt::TextSingleLine, fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
    void resizeEvent(QResizeEvent *e) override
    {
        QLabel::resizeEvent(e);
        setToolTip(fontMetrics().horizontalAdvance(text()) > contentsRect().width() ? text() : QString());
    }
};

// A label breaks lines only between words, so one long word (an address, a
// row of letters) would make the note wider than the panel and push every
// note's time and delete circle out of reach. Words longer than this many
// letters get an invisible break opportunity (U+200B) after every letter;
// shorter ones still wrap whole. Tags and entities of the HTML stay intact.
constexpr int kLongWord = 24;

QString breakLongWords(const QString &html)
{
    QString out;
    out.reserve(html.size() + html.size() / 4);
    QList<QString> word; // the letters (an entity is one) of the word being read
    const auto flushWord = [&] {
        const bool longWord = word.size() > kLongWord;
        for (qsizetype i = 0; i < word.size(); ++i) {
            out += word[i];
            if (longWord && i + 1 < word.size())
                out += QChar(0x200B);
        }
        word.clear();
    };
    qsizetype i = 0;
    while (i < html.size()) {
        const QChar c = html[i];
        if (c == u'<') { // a tag: copied whole (the letters on either side count apart)
            const qsizetype end = html.indexOf(u'>', i);
            const qsizetype stop = end < 0 ? html.size() : end + 1;
            flushWord();
            out += QStringView(html).mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == u'&') {
            const qsizetype end = html.indexOf(u';', i);
            if (end > i && end - i <= 10) {
                word.append(html.mid(i, end - i + 1));
                i = end + 1;
                continue;
            }
        }
        if (c.isSpace()) {
            flushWord();
            out += c;
        } else if (c.isHighSurrogate() && i + 1 < html.size()) {
            word.append(html.mid(i, 2));
            ++i;
        } else {
            word.append(QString(c));
        }
        ++i;
    }
    flushWord();
    return out;
}

} // namespace

ServerPanel::ServerPanel(MainWindow &w) : QObject(&w), m_w(w), m_client(w.st()), m_http()
{
    m_openLink = [](const QUrl &u) { QDesktopServices::openUrl(u); };
    SchedulePage *page = w.schedulePage();
    m_group9 = page->findChild<QWidget *>(QStringLiteral("sGroupBox9"));
    m_labZamet = page->findChild<QLabel *>(QStringLiteral("Lab_zamet"));
    m_image22 = page->findChild<ImageButton *>(QStringLiteral("Image22"));

    m_scroll = new QScrollArea(m_group9);
    m_scroll->setObjectName(QStringLiteral("Scroll_Govorim_soob"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setGeometry(4, 28, m_group9->width() - 8, m_group9->height() - 32);
    m_scrollBody = new QWidget;
    m_scrollBody->setObjectName(QStringLiteral("Scroll_Govorim_soob_body"));
    m_scrollLayout = new QVBoxLayout(m_scrollBody);
    m_scrollLayout->setContentsMargins(2, 2, 2, 2);
    m_scrollLayout->setSpacing(4);
    m_scrollLayout->addStretch(1);
    m_scroll->setWidget(m_scrollBody);
    m_scroll->lower();
    m_labZamet->raise();
    if (m_image22)
        m_image22->raise();

    // The server's words are shown as they are: as plain text (see the message panel).
    connect(&m_client, &DispatcherClient::message, this, [this](const QString &t, int kind) { m_w.Rct_SoobPokaz(t, kind); });
    connect(&m_client, &DispatcherClient::labZamet, this, &ServerPanel::setLabZamet);
    connect(&m_client, &DispatcherClient::notesWanted, this, &ServerPanel::LoadZamet);
    connect(&m_http, &NotesClient::finished, this, &ServerPanel::showNotes);

    if (m_image22)
        connect(m_image22, &ImageButton::clicked, this, &ServerPanel::ServerConekt);
    if (auto *b = page->findChild<ImageButton *>(QStringLiteral("img_SB13")))
        connect(b, &ImageButton::clicked, this, &ServerPanel::img_SB13Click);
    if (auto *b = page->findChild<ImageButton *>(QStringLiteral("img_SB14")))
        connect(b, &ImageButton::clicked, this, &ServerPanel::img_SB14Click);
    // Opening the tool panel on "Расписание" refreshes (the page has toggled it first).
    if (auto *b = page->findChild<RectButton *>(QStringLiteral("LabPanInstr")))
        connect(b, &RectButton::clicked, this, [this, page] {
            if (page->toolPanelOpen() && m_w.activeTab() == MainWindow::Tab::Raspisanie)
                ServerConekt();
        });
    connect(page, &SchedulePage::serverConektWanted, this, &ServerPanel::ServerConekt);
    // Unticking "Использовать сервер" ends any exchange.
    if (auto *box = w.settingsPage()->findChild<QCheckBox *>(QStringLiteral("sCheckBox1")))
        connect(box, &QCheckBox::toggled, this, [this](bool on) {
            if (!on)
                m_client.TCPDis();
        });
}

void ServerPanel::ServerConekt()
{
    m_client.ServerConekt();
}

bool ServerPanel::toolbarButtonAllowed()
{
    if (auto *hover = m_w.schedulePage()->findChild<QWidget *>(QStringLiteral("Rectangle105")))
        hover->hide();
    if (m_w.st().settings.sCheckBox1)
        return true;
    m_w.Rct_SoobPokaz(kNetBoxOff, 0);
    return false;
}

void ServerPanel::img_SB13Click()
{
    if (!toolbarButtonAllowed())
        return;
    const ProgramState &st = m_w.st();
    const DayTable &t = m_w.table();
    const QDate d = m_w.schedulePage()->scheduleDate();
    const int cbox12 = std::max(0, t.CBox12), cbox22 = std::max(0, t.CBox22);
    const QString payload = publPayload(st, t, cbox12, cbox22);
    // The server marks the substituted lessons when told which they are; a
    // date whose substitutions cannot be read is published without the marks.
    DaySubstitutions subs;
    QString marks;
    if (loadDaySubstitutions(m_w.db(), d, subs, nullptr))
        marks = publMarksMessage(st, t, subs, publRows(st, t, cbox12, cbox22), shortDate(d), payload);
    m_client.SoobsenPubl(publlDisp(st.settings.sEdit3, st.settings.sEdit4, shortDate(d), payload), marks);
}

void ServerPanel::img_SB14Click()
{
    if (!toolbarButtonAllowed())
        return;
    const ProgramState &st = m_w.st();
    m_client.SoobsenPubl(
        pubdeDisp(st.settings.sEdit3, st.settings.sEdit4, shortDate(m_w.schedulePage()->scheduleDate())));
}

void ServerPanel::setLabZamet(const QString &text)
{
    m_labZamet->setTextFormat(Qt::PlainText);
    m_labZamet->setText(displayText(text));
    m_labZamet->setProperty("rawText", text);
    m_labZamet->adjustSize();
    m_labZamet->setGeometry(10, 50, m_group9->width() - 20, m_labZamet->height());
    m_labZamet->show();
    m_labZamet->raise();
}

void ServerPanel::masClearZamet()
{
    // Deleted later: the circle being clicked may be one of them.
    for (QWidget *b : std::as_const(mas_rct_soob1)) {
        b->hide();
        m_scrollLayout->removeWidget(b);
        b->deleteLater();
    }
    mas_rct_soob1.clear();
    mas_rct_soob2.clear();
    mas_lab_soob.clear();
    mas_circle.clear();
}

void ServerPanel::LoadZamet()
{
    masClearZamet();
    const ProgramState &st = m_w.st();
    m_http.ZaprosHTTP(notesFileUrl(st.settings.sEdit2, st.port_HTTP), st.login_HTTP, st.pas_HTTP);
}

void ServerPanel::showNotes(const QString &result)
{
    masClearZamet();
    if (result == kHttpError) {
        setLabZamet(kNetUnreachable);
        return;
    }
    setLabZamet(kNetUpdating);
    const QList<Note> notes = notesOfDate(result, shortDate(m_w.schedulePage()->scheduleDate()));
    if (notes.isEmpty()) {
        setLabZamet(QStringLiteral("Пусто"));
        return;
    }
    m_labZamet->hide();
    for (const Note &n : notes)
        addBubble(n);
    m_scroll->verticalScrollBar()->setValue(0);
}

void ServerPanel::addBubble(const Note &n)
{
    const quint32 c = n.colour();
    auto *bubble = new NoteBubble(m_scrollBody);
    bubble->setObjectName(QStringLiteral("Rct_soob1"));
    bubble->setStyleSheet(QStringLiteral("#Rct_soob1 { background: #F4F6F9; border: 1px solid #D5DAE1; border-radius: 8px; }"));
    auto *v = new QVBoxLayout(bubble);
    v->setContentsMargins(5, 2, 5, 4);
    v->setSpacing(2);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    const auto small = [bubble](const char *name, const QString &text, bool bold, const char *colour, bool elided) {
        QLabel *l = elided ? new ElidedLabel(text, bubble) : new QLabel(text, bubble);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText);
        l->setFont(calibri(11, bold));
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, QColor(QLatin1String(colour)));
        l->setPalette(pal);
        return l;
    };
    QLabel *date = small("Label12", n.dat, false, "#606a78", false);
    date->hide();
    head->addWidget(small("Label64", n.im, true, "#1d2733", true), 0);
    head->addWidget(small("Label68", n.dolgn, false, "#606a78", true), 0);
    head->addStretch(1);
    head->addWidget(small("Label66", n.tim, false, "#606a78", false));
    head->addSpacing(22);
    v->addLayout(head);

    auto *inner = new QFrame(bubble);
    inner->setObjectName(QStringLiteral("Rct_soob2"));
    inner->setStyleSheet(QStringLiteral("#Rct_soob2 { background: %1; border-radius: 6px; }").arg(noteColourCss(c)));
    auto *iv = new QVBoxLayout(inner);
    iv->setContentsMargins(7, 3, 7, 4);
    auto *text = new QLabel(inner);
    text->setObjectName(QStringLiteral("Lab_soob"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    text->setFont(calibri(12));
    text->setOpenExternalLinks(false);
    text->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    QPalette pal = text->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Link, Qt::white);
    pal.setColor(QPalette::LinkVisited, Qt::white);
    text->setPalette(pal);
    text->setStyleSheet(QStringLiteral("color: white;"));
    // Links white and underlined on the coloured rectangle (the label's style sheet hides the palette's link colour).
    text->setText(breakLongWords(noteLabelHtml(n.message))
                      .replace(QLatin1String("<a href="), QLatin1String("<a style=\"color:#ffffff\" href=")));
    connect(text, &QLabel::linkActivated, this, &ServerPanel::linkActivated);
    iv->addWidget(text);
    v->addWidget(inner);

    auto *circle = new RectButton(QStringLiteral("✕"), bubble);
    circle->setObjectName(QStringLiteral("Circle_Close"));
    circle->setProperty("hint", n.key()); // the note's key, never shown
    circle->setRadius(9);
    circle->setFill(0xFFFFFFFF);
    circle->setStroke(0xFFB0B8C4);
    circle->setTextColor(0xFFC0392B);
    circle->resize(18, 18);
    bubble->circle = circle;
    connect(circle, &RectButton::clicked, this, [this, circle] { ZametkaClose(circle); });

    m_scrollLayout->insertWidget(m_scrollLayout->count() - 1, bubble);
    bubble->show();
    circle->raise();
    mas_rct_soob1.append(bubble);
    mas_rct_soob2.append(inner);
    mas_lab_soob.append(text);
    mas_circle.append(circle);
}

void ServerPanel::linkActivated(const QString &link)
{
    if (noteLinkAllowed(link))
        m_openLink(QUrl(link));
}

void ServerPanel::ZametkaClose(RectButton *circle)
{
    if (!Prompt::yes(m_w.Dial(QStringLiteral("Удалить запись?"))))
        return;
    if (m_image22)
        m_image22->setEnabled(false);
    const QString key = circle->property("hint").toString();
    masClearZamet();
    setLabZamet(kNetUpdating);
    m_group9->repaint();
    const ProgramState &st = m_w.st();
    m_client.SoobsenPubl(zameDDisp(st.settings.sEdit3, st.settings.sEdit4, key));
    // The server is given time to remove the line; the window stays live meanwhile.
    QTimer::singleShot(kDeleteWaitMs, this, [this] {
        ServerConekt();
        if (m_image22)
            m_image22->setEnabled(true);
    });
}

} // namespace raspedit::ui
