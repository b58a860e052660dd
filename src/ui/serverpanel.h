// The window's side of the schedule server: the toolbar buttons that publish
// and withdraw the day (img_SB13, img_SB14), the refreshes (start-up, the
// notes panel's Image22, the date pickers, opening the tool panel), the
// disconnect when "Использовать сервер" is unticked, and the notes panel
// sGroupBox9: Lab_zamet, and one bubble per note of the chosen date in the
// scroll box Scroll_Govorim_soob, each with its delete circle.
//
// A note's text comes from the network: its label shows everything as text
// except the markup of the note steps, and only http/https links open. A
// note's long words wrap, and a long author or post is cut with "…", so every
// note's time and delete circle stay inside the panel. The server's own texts
// go to the message panel as plain text, refusals and failures as errors.
#pragma once

#include "server/dispatcher.h"
#include "server/notes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace raspedit::ui {

class MainWindow;
class ImageButton;
class RectButton;

class ServerPanel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDeleteWaitMs = 2000;

    // Wires itself to the controls of the pages (found by their names).
    explicit ServerPanel(MainWindow &w);

    DispatcherClient &client() { return m_client; }
    NotesClient &http() { return m_http; }

    void ServerConekt();
    void img_SB13Click(); // publish the day of sDateTimePicker3
    void img_SB14Click(); // withdraw it
    void LoadZamet();     // read the notes file and show the chosen date's notes
    void ZametkaClose(RectButton *circle);

    // Shown bubbles, in creation order (mas_rct_soob1 and the others).
    const QList<QWidget *> &bubbles() const { return mas_rct_soob1; }
    const QList<QLabel *> &labels() const { return mas_lab_soob; }
    const QList<RectButton *> &circles() const { return mas_circle; }
    QScrollArea *scroll() const { return m_scroll; }

    // What a click on a note's link does (default: the desktop's browser).
    void setLinkOpener(std::function<void(const QUrl &)> fn) { m_openLink = std::move(fn); }

private:
    // Hides the toolbar's hover frame; false (with the settings message) while the server is not in use.
    bool toolbarButtonAllowed();
    void setLabZamet(const QString &text);
    void masClearZamet();
    void showNotes(const QString &result);
    void addBubble(const Note &n);
    void linkActivated(const QString &link);

    MainWindow &m_w;
    DispatcherClient m_client;
    NotesClient m_http;
    QWidget *m_group9 = nullptr;
    QLabel *m_labZamet = nullptr;
    ImageButton *m_image22 = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_scrollBody = nullptr;
    QVBoxLayout *m_scrollLayout = nullptr;
    QList<QWidget *> mas_rct_soob1;
    QList<QWidget *> mas_rct_soob2;
    QList<QLabel *> mas_lab_soob;
    QList<RectButton *> mas_circle;
    std::function<void(const QUrl &)> m_openLink;
};

} // namespace raspedit::ui
