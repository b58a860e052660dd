// load, setting: the reference data and the settings store.
#include "cli.h"

#include "refdata/settings.h"

namespace raspedit::cli {

// Dumps the load, classes, subjects, rooms and settings as one JSON object. Two database reads can
// fail, and either one ends the command with the database's error.
int cmdLoad(Context &c, const QStringList &args)
{
    if (!args.isEmpty())
        return usageError(QStringLiteral("load не принимает аргументов"));
    ProgramState &st = c.st();
    QJsonArray classes, teachers, nagruzka, predmety, spisPredm, blockPredm;
    for (const QStringList &k : st.mas_Klass)
        classes.append(QJsonObject{{QStringLiteral("id"), k.value(0)}, {QStringLiteral("klass"), k.value(1)}});
    // Each load row gives two entries: a teacher summary and the full row, whose cells are columns
    // 3 onward.
    for (const QStringList &n : st.mas_Nagruzka) {
        teachers.append(QJsonObject{{QStringLiteral("id"), n.value(0)},
                                    {QStringLiteral("fio"), n.value(1)},
                                    {QStringLiteral("color"), n.value(2)}});
        nagruzka.append(QJsonObject{{QStringLiteral("id"), n.value(0)},
                                    {QStringLiteral("fio"), n.value(1)},
                                    {QStringLiteral("color"), n.value(2)},
                                    {QStringLiteral("cells"), toJson(n.mid(3))}});
    }
    // predmet and uchitel are parallel arrays read at the same index from 0 to Count - 1.
    for (int k = 0; k < st.RaspUrPredm.Count; ++k)
        predmety.append(QJsonObject{{QStringLiteral("predmet"), st.RaspUrPredm.predmet[k]},
                                    {QStringLiteral("uchitel"), st.RaspUrPredm.uchitel[k]}});
    bool ok = false;
    // The list is read against the current classes, and only column 1 of each row is kept.
    const TMasRecord2 sp = c.db().SpisZapis(QStringLiteral("nam"), QStringLiteral("SpisPredm"), st.mas_Klass, &ok);
    if (!ok)
        return fail(c.db().lastError());
    for (const QStringList &r : sp)
        spisPredm.append(r.value(1));
    for (const RefRow &r : st.SGBlockPredm)
        blockPredm.append(r.text);
    const TMasRecord2 set = c.db().select(
        QStringLiteral("SELECT [id], [set_1], [set_2], [set_3] FROM [Setting] ORDER BY [id]"), {}, &ok);
    if (!ok)
        return fail(c.db().lastError());
    QJsonObject s1, s2, s3;
    // Each Setting row feeds three objects keyed by its id. A repeated id would overwrite the
    // earlier value, since QJsonObject::insert replaces.
    for (const QStringList &r : set) {
        s1.insert(r.value(0), r.value(1));
        s2.insert(r.value(0), r.value(2));
        s3.insert(r.value(0), r.value(3));
    }
    printJson(QJsonObject{
        {QStringLiteral("classes"), classes},
        {QStringLiteral("teachers"), teachers},
        {QStringLiteral("nagruzka"), nagruzka},
        {QStringLiteral("predmety"), predmety},
        {QStringLiteral("spisPredm"), spisPredm},
        {QStringLiteral("kab"), toJson(st.mas_kab)},
        {QStringLiteral("blockPredm"), blockPredm},
        {QStringLiteral("settings"),
         QJsonObject{{QStringLiteral("set_1"), s1}, {QStringLiteral("set_2"), s2}, {QStringLiteral("set_3"), s3}}},
        {QStringLiteral("max_ur"), st.max_ur},
        {QStringLiteral("max_prohod"), st.max_prohod},
    });
    return Ok;
}

int cmdSetting(Context &c, const QStringList &args)
{
    if (args.size() != 3)
        return usageError(QStringLiteral("setting COLUMN ROW VALUE"));
    bool isInt = false;
    // The row must be an integer, and the COLUMN/ROW pair must be a known setting, before anything
    // is written.
    const int row = args[1].toInt(&isInt);
    if (!isInt || !isKnownSetting(args[0], row))
        return usageError(QStringLiteral("Нет такой настройки: %1 %2").arg(args[0], args[1]));
    const SettingResult r = writeSetting(c.st(), c.db(), args[0], row, args[2]);
    if (!r.ok)
        return fail(r.message);
    return Ok;
}

} // namespace raspedit::cli
