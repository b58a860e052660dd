// The note form's token and the check of a posted form. A page gives its
// form a token made for the client's address and the current time window
// (an HMAC under a secret drawn when the server starts); it stays good for
// that window and the next. A form posted with "Origin: null", or with an
// Origin that is not this server's Host, is refused; one posted without an
// Origin only with a good token.
#pragma once

#include <QByteArray>
#include <QString>

namespace raspedit::web {

class FormTokens
{
public:
    static constexpr qint64 kWindowSecs = 6 * 3600;
    FormTokens(); // a new random secret

    // The token for a client (its address) at a time (seconds since the epoch).
    QByteArray token(const QString &client, qint64 nowSecs) const;
    bool valid(const QByteArray &token, const QString &client, qint64 nowSecs) const;
    // Whether a note form may be taken: origin and host are the request's
    // headers, form its body (application/x-www-form-urlencoded, the token in
    // the field "token").
    bool formAllowed(const QByteArray &origin, const QByteArray &host, const QByteArray &form, const QString &client,
                     qint64 nowSecs) const;

private:
    QByteArray tokenAt(const QString &client, qint64 window) const;
    QByteArray m_secret;
};

// The page with token written into its note form's hidden field (the page
// as made carries the field empty); a page without the field is returned as it is.
QByteArray withFormToken(const QByteArray &page, const QByteArray &token);

} // namespace raspedit::web
