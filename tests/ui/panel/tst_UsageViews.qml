import QtQuick
import QtTest
import Varnelo.Ui
import Varnelo.Panel

TestCase {
    id: testCase
    name: "UsageViews"
    when: windowShown
    // Items under a test case are drawn only when it is visible.
    visible: true
    width: 400
    height: 200

    Component {
        id: ringComponent
        UsageRing { label: "5H"; title: "5-hour limit" }
    }
    Component {
        id: barComponent
        UsageBar { width: 300; title: "Weekly limit" }
    }

    function test_colours_data() {
        return [
            { tag: "0.79", fraction: 0.79, level: "normal" },
            { tag: "0.8", fraction: 0.8, level: "high" },
            { tag: "0.949", fraction: 0.949, level: "high" },
            { tag: "0.95", fraction: 0.95, level: "critical" },
        ]
    }

    function test_colours(data) {
        const ring = createTemporaryObject(ringComponent, testCase, { limit: fixture.limit(data.fraction, 0) })
        const bar = createTemporaryObject(barComponent, testCase, { limit: fixture.limit(data.fraction, 0) })
        compare(ring.level, data.level)
        compare(bar.level, data.level)
        const expected = data.level === "critical" ? Theme.red : data.level === "high" ? Theme.orange : Theme.accent
        verify(Qt.colorEqual(ring.fill, expected))
        verify(Qt.colorEqual(bar.fill, expected))
    }

    function test_bar_data() {
        return [
            { tag: "nothing used", fraction: 0, percent: "0% used", fill: 0 },
            { tag: "a sliver", fraction: 0.004, percent: "0% used", fill: 6 },
            { tag: "a half rounds up", fraction: 0.005, percent: "1% used", fill: 6 },
            { tag: "half", fraction: 0.5, percent: "50% used", fill: 150 },
        ]
    }

    function test_bar(data) {
        const bar = createTemporaryObject(barComponent, testCase, { limit: fixture.limit(data.fraction, 0) })
        compare(bar.percentText, data.percent)
        compare(findChild(bar, "usedPart").width, data.fill)
    }

    // Light and dark come from one place for every view, and follow the
    // desktop's palette while the views are up.
    function test_dark_follows_the_palette() {
        const bar = createTemporaryObject(barComponent, testCase, { limit: fixture.limit(0.96, 0) })
        fixture.setDarkPalette(true)
        verify(Theme.dark)
        const darkRed = String(bar.fill)
        verify(Qt.colorEqual(darkRed, Theme.red))
        fixture.setDarkPalette(false)
        verify(!Theme.dark)
        verify(Qt.colorEqual(bar.fill, Theme.red))
        verify(!Qt.colorEqual(bar.fill, darkRed), String(bar.fill))
    }

    function test_reset_texts() {
        const ring = createTemporaryObject(ringComponent, testCase, { limit: fixture.limit(0.3, 60) })
        verify(ring.help.startsWith("5-hour limit: resets at "), ring.help)
        const usedUp = createTemporaryObject(barComponent, testCase, { limit: fixture.limit(1, 60) })
        verify(usedUp.resetText.startsWith("Back at "), usedUp.resetText)
        const notStarted = createTemporaryObject(barComponent, testCase, { limit: fixture.limit(1, -1) })
        compare(notStarted.resetText, "Not started")
        const ringNotStarted = createTemporaryObject(ringComponent, testCase, { limit: fixture.limit(0.5, -1) })
        compare(ringNotStarted.help, "5-hour limit: starts with your next message")
        compare(ringNotStarted.Accessible.name, ringNotStarted.help)
    }
}
