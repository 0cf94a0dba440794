import QtQuick
import QtTest
import Varnelo.Panel

// Help shows once the pointer rests on its item, as plain text, and goes
// when the pointer leaves.
TestCase {
    id: testCase
    name: "HelpArea"
    when: windowShown
    visible: true
    width: 300
    height: 200

    Item {
        id: away
        width: 40
        height: 40
    }
    Rectangle {
        id: spot
        x: 150
        y: 120
        width: 40
        height: 40
        color: "grey"
        HelpArea {
            id: area
            help: "Varnelo will paste into <b>Mail</b><img src=\"a.png\">"
        }
    }

    function test_help_shows_where_the_pointer_rests() {
        compare(area.tip, null, "no tooltip before the pointer comes")
        mouseMove(away, 5, 5)
        mouseMove(spot, 20, 20)
        tryVerify(() => area.tip !== null && area.tip.visible, 3000, "the help shows")
        compare(area.tip.text, area.help)
        compare(area.tip.contentItem.textFormat, Text.PlainText)
        compare(area.tip.contentItem.text, area.help)
        mouseMove(away, 5, 5)
        tryVerify(() => !area.tip.visible, 3000, "the help goes")
    }
}
