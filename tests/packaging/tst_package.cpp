// The Debian package: built by CPack from this build, unpacked into a scratch
// root (dpkg -x, nothing touches the machine), and the installed
// raspedit-cli run from there.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Builds the package with CPack, checks its Depends field and file list, unpacks it with dpkg -x,
// and runs the unpacked raspedit-cli.
class TstPackage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void debInstallsAndRuns();
};

namespace {

// code stays -1 when the process did not exit normally.
struct Run
{
    int code = -1;
    QString out;
};

// Stdout and stderr are merged, so out can be shown in full when a check fails. The wait is 300000
// ms, five minutes, which leaves room for the package build.
Run run(const QString &program, const QStringList &args, const QString &dir = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.start(program, args);
    p.waitForFinished(300000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

} // namespace

void TstPackage::debInstallsAndRuns()
{
    QTemporaryDir scratch;
    const QString out = scratch.filePath(u"out"_qs);
    const Run pack = run(u"cpack"_qs, {u"-G"_qs, u"DEB"_qs, u"-B"_qs, out, u"--config"_qs,
                                       QStringLiteral(RASPEDIT_BUILD_DIR "/CPackConfig.cmake")});
    QVERIFY2(pack.code == 0, qPrintable(pack.out));
    const QStringList debs = QDir(out).entryList({u"raspedit_*.deb"_qs}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    const QString deb = out + u'/' + debs.first();

    const Run depends = run(u"dpkg-deb"_qs, {u"-f"_qs, deb, u"Depends"_qs});
    QCOMPARE(depends.code, 0);
    // "libqt6sql6 " carries a trailing space, so that the name inside "libqt6sql6-sqlite" alone
    // cannot satisfy this check.
    for (const char *lib : {"libqt6widgets6", "libqt6sql6 ", "libqt6sql6-sqlite", "libxlsxwriter", "libzip",
                            "libstdc++6", "fonts-crosextra-carlito", "qt6-translations-l10n"})
        QVERIFY2(depends.out.contains(QLatin1String(lib)), qPrintable(u"no "_qs + QLatin1String(lib) + u": "_qs + depends.out));

    const QString root = scratch.filePath(u"root"_qs);
    // dpkg -x only extracts the package into root. Nothing is installed on the machine.
    const Run unpack = run(u"dpkg"_qs, {u"-x"_qs, deb, root});
    QVERIFY2(unpack.code == 0, qPrintable(unpack.out));
    for (const char *f : {"usr/bin/raspedit", "usr/bin/raspedit-cli", "usr/share/applications/raspedit.desktop",
                          "usr/share/icons/hicolor/scalable/apps/raspedit.svg", "usr/share/metainfo/raspedit.metainfo.xml",
                          "usr/share/doc/raspedit/README.md", "usr/share/doc/raspedit/docs/raspisanie.png"})
        QVERIFY2(QFile::exists(root + u'/' + QLatin1String(f)), f);
    QFile desktop(root + u"/usr/share/applications/raspedit.desktop"_qs);
    QVERIFY(desktop.open(QIODevice::ReadOnly));
    // The menu entry must start the program with --menu, which makes it choose the last used
    // folder (see startFolder in tst_database).
    QVERIFY(desktop.readAll().contains("\nExec=raspedit --menu\n"));

    const QString cli = root + u"/usr/bin/raspedit-cli"_qs;
    const Run help = run(cli, {u"--help"_qs});
    QCOMPARE(help.code, 0);
    QVERIFY2(help.out.startsWith(u"raspedit-cli [--base DIR] COMMAND"_qs), qPrintable(help.out));
    // The installed program finds its SQLite driver and makes a school.
    const QString school = scratch.filePath(u"school"_qs);
    QVERIFY(QDir().mkpath(school));
    // demo runs with the empty school folder as its working folder. data.bcs appearing there shows
    // that the unpacked program loaded its SQLite driver and used that folder.
    const Run demo = run(cli, {u"demo"_qs}, school);
    QVERIFY2(demo.code == 0, qPrintable(demo.out));
    QVERIFY(QFile::exists(school + u"/data.bcs"_qs));
}

QTEST_GUILESS_MAIN(TstPackage)
#include "tst_package.moc"
