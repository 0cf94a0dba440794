// Qt alone: Qt Quick Test turns accessibility on, and every checkable control
// made by the QML engine loses one QQmlData (tst_checkable_controls.qml).
#include <QtQuickTest>

QUICK_TEST_MAIN(checkable_controls)
