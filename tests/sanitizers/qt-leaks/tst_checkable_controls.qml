import QtQuick
import QtQuick.Controls
import QtTest

Item {
    width: 300
    height: 300

    Component {
        id: page
        Column { Repeater { model: 3; CheckBox { text: "Check " + index } } }
    }

    TestCase {
        name: "CheckableControls"
        when: windowShown
        function test_create() { verify(createTemporaryObject(page, parent)) }
    }
}
