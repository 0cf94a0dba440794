import QtQuick
import QtTest
import Varnelo.Ui

// Every symbol draws. Without Qt's SVG image and icon plugins (a package of
// their own on Debian 13) a Symbol keeps its place and shows nothing, and no
// other check notices: each one is drawn here and its pixels are counted.
TestCase {
    id: testCase
    name: "Symbols"
    when: windowShown
    // Items under a test case are drawn only when it is visible.
    visible: true
    width: 100
    height: 100

    readonly property int size: 32

    Component {
        id: symbolComponent
        Symbol { size: testCase.size; color: "#ff0000" }
    }

    // How many pixels of the grabbed item show the symbol's red.
    function redPixels(item) {
        const image = grabImage(item)
        let count = 0
        for (let y = 0; y < image.height; ++y) {
            for (let x = 0; x < image.width; ++x) {
                const pixel = image.pixel(x, y)
                if (pixel.r > 0.6 && pixel.g < 0.4 && pixel.b < 0.4)
                    ++count
            }
        }
        return count
    }

    function test_the_symbols_are_found() {
        verify(fixture.symbolNames().length >= 20, JSON.stringify(fixture.symbolNames()))
        verify(fixture.symbolNames().indexOf("sparkles") >= 0)
    }

    function test_each_symbol_draws_data() {
        return fixture.symbolNames().map(name => ({tag: name, symbol: name}))
    }

    function test_each_symbol_draws(data) {
        const symbol = createTemporaryObject(symbolComponent, testCase, {symbol: data.symbol})
        tryCompare(symbol, "status", Image.Ready, 5000)
        waitForRendering(symbol)
        const red = redPixels(symbol)
        // The thinnest symbol, the chevron, covers about a fifteenth of its square.
        verify(red >= size * size / 40, data.symbol + " draws " + red + " of " + size * size + " pixels")
    }

    // The check itself: an empty image draws no red.
    function test_nothing_drawn_counts_as_nothing() {
        const empty = createTemporaryObject(symbolComponent, testCase, {symbol: ""})
        waitForRendering(empty)
        compare(redPixels(empty), 0)
    }
}
