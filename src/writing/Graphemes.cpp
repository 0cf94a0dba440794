/*
 * Counts user-perceived characters by counting the ends that forEachEnd visits.
 */
#include "Graphemes.h"

qsizetype Graphemes::count(QStringView text)
{
    qsizetype n = 0;
    forEachEnd(text, [&n](qsizetype) { ++n; });
    return n;
}
