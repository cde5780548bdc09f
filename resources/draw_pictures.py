#!/usr/bin/python3
"""Draws Corvello's pictures and writes them as PNG files beside this script.

The window icon (in three sizes), the logo and the seven button faces are
drawn from the shapes below; the only input is the Liberation Sans Bold font
for the name in the logo. Running the script again writes the same files.
"""

from math import cos, radians, sin
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

HERE = Path(__file__).resolve().parent
BOLD_FONT = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"


def mix(a, b, t=0.5):
    """The colour a fraction t of the way from a to b."""
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def to_palette(image, colours, transparent=False):
    """Maps every pixel to the nearest of the given colours.

    With transparent=True, index 0 stands for the pixels that are less than
    half opaque and the colours follow from index 1.
    """
    offset = 1 if transparent else 0
    flat = [0, 0, 0] if transparent else []
    for colour in colours:
        flat.extend(colour)
    nearest = {}

    def index_of(rgb):
        if rgb not in nearest:
            distances = [sum((p - q) ** 2 for p, q in zip(rgb, c)) for c in colours]
            nearest[rgb] = offset + distances.index(min(distances))
        return nearest[rgb]

    result = Image.new("P", image.size)
    result.putpalette(flat)
    result.putdata(
        [
            0 if transparent and a < 128 else index_of((r, g, b))
            for r, g, b, a in image.convert("RGBA").getdata()
        ]
    )
    return result


def save_palette(image, name, bits, transparent=False):
    """Writes a palette image with the given number of bits per pixel."""
    options = {"transparency": 0} if transparent else {}
    image.save(HERE / name, bits=bits, **options)


def smooth(size, scale, paint):
    """Paints on a canvas scale times larger and box-filters it down to size."""
    width, height = size
    canvas = Image.new("RGBA", (width * scale, height * scale), (0, 0, 0, 0))
    paint(ImageDraw.Draw(canvas), scale)
    return canvas.resize(size, Image.Resampling.BOX)


# --- Window icon: a yellow smiling face ----------------------------------------

OUTLINE = (0, 0, 0)
FACE_BANDS = [(236, 150, 0), (250, 186, 0), (255, 212, 0), (255, 232, 40)]
HIGHLIGHT = (255, 250, 190)


def draw_smiley(size):
    """The face on a transparent square of size pixels, as RGBA."""

    def paint(draw, scale):
        unit = size * scale

        def box(cx, cy, rx, ry):
            return [(cx - rx) * unit, (cy - ry) * unit, (cx + rx) * unit, (cy + ry) * unit]

        # Outline, then bands of colour that shift up and to the left so that
        # the face looks lit from the top left.
        draw.ellipse(box(0.5, 0.5, 0.48, 0.48), fill=OUTLINE)
        for step, colour in enumerate(FACE_BANDS):
            r = 0.44 - 0.07 * step
            draw.ellipse(box(0.5 - 0.035 * step, 0.5 - 0.035 * step, r, r), fill=colour)
        draw.ellipse(box(0.33, 0.26, 0.09, 0.055), fill=HIGHLIGHT)

        for cx in (0.36, 0.64):
            draw.ellipse(box(cx, 0.37, 0.06, 0.1), fill=OUTLINE)

        # The smile: an arc with round ends.
        r, width = 0.3, 0.08
        draw.arc(box(0.5, 0.5, r, r), 25, 155, fill=OUTLINE, width=round(width * unit))
        centre_line = r - width / 2
        for angle in (25, 155):
            x = 0.5 + centre_line * cos(radians(angle))
            y = 0.5 + centre_line * sin(radians(angle))
            draw.ellipse(box(x, y, width / 2, width / 2), fill=OUTLINE)

    return smooth((size, size), 16, paint)


def draw_icons():
    colours = (
        [OUTLINE, *FACE_BANDS, HIGHLIGHT]
        + [mix(OUTLINE, FACE_BANDS[0], t) for t in (0.25, 0.5, 0.75)]
        + [mix(FACE_BANDS[i], FACE_BANDS[i + 1]) for i in range(3)]
        + [mix(FACE_BANDS[3], HIGHLIGHT)]
    )
    save_palette(to_palette(draw_smiley(32), colours, transparent=True), "icon.png", 4, True)
    for size in (48, 128):
        draw_smiley(size).save(HERE / f"icon-{size}.png")


# --- Logo: an address card above the name --------------------------------------

LOGO_SIZE = (594, 495)
NAVY = (28, 64, 150)
DEEP_NAVY = (12, 30, 84)
CARD = (255, 255, 255)
STRONG_LINE = (96, 122, 186)
LIGHT_LINE = (172, 186, 222)
GOLD = (255, 208, 0)


def draw_logo():
    def paint(draw, scale):
        def rect(left, top, right, bottom):
            return [left * scale, top * scale, right * scale, bottom * scale]

        width, height = LOGO_SIZE
        draw.rectangle(rect(0, 0, width, height), fill=DEEP_NAVY)
        draw.rounded_rectangle(rect(14, 14, width - 14, height - 14), 36 * scale, fill=NAVY)

        # The card with its shadow.
        draw.rounded_rectangle(rect(86, 54, 538, 318), 30 * scale, fill=DEEP_NAVY)
        draw.rounded_rectangle(rect(66, 36, 518, 300), 30 * scale, fill=CARD)

        # A person: head and shoulders.
        draw.ellipse(rect(118, 78, 216, 176), fill=NAVY)
        draw.chord(rect(88, 188, 246, 352), 180, 360, fill=NAVY)

        # Lines of an address.
        for top, right, colour in ((92, 476, STRONG_LINE), (152, 448, LIGHT_LINE),
                                   (212, 476, LIGHT_LINE)):
            draw.rounded_rectangle(rect(282, top, right, top + 30), 15 * scale, fill=colour)

        # The name, with a shadow.
        font = ImageFont.truetype(BOLD_FONT, 132 * scale)
        for dx, colour in ((6, DEEP_NAVY), (0, GOLD)):
            draw.text(((width / 2 + dx) * scale, (442 + dx) * scale), "Corvello",
                      font=font, fill=colour, anchor="ms")

    colours = (
        [NAVY, DEEP_NAVY, CARD, STRONG_LINE, LIGHT_LINE, GOLD]
        + [mix(NAVY, DEEP_NAVY), mix(NAVY, CARD), mix(DEEP_NAVY, CARD)]
        + [mix(CARD, STRONG_LINE), mix(CARD, LIGHT_LINE)]
        + [mix(NAVY, GOLD), mix(DEEP_NAVY, GOLD), mix(NAVY, GOLD, 0.25), mix(DEEP_NAVY, GOLD, 0.75)]
    )
    save_palette(to_palette(smooth(LOGO_SIZE, 4, paint), colours), "logo.png", 4)


# --- Button faces ----------------------------------------------------------------

FACE = (192, 192, 192)
CHECK_DARK = (128, 128, 128)
CHECK_LIGHT = (224, 224, 224)
INK = (0, 0, 0)
GREEN = (0, 168, 0)
DARK_GREEN = (0, 96, 0)
RED = (224, 0, 0)
DARK_RED = (128, 0, 0)
BUTTON_HEIGHT = 24
STRIP = 2  # rows of chequer along the top and the bottom

# Bold letters for the word Exit, ten rows each; '#' is ink.
LETTERS = {
    "E": ["######", "######", "##....", "##....", "#####.",
          "#####.", "##....", "##....", "######", "######"],
    "x": [".......", ".......", ".......", "##...##", "##...##",
          ".##.##.", "..###..", ".##.##.", "##...##", "##...##"],
    "i": ["##", "##", "..", "##", "##", "##", "##", "##", "##", "##"],
    "t": [".....", ".##..", ".##..", "#####", ".##..",
          ".##..", ".##..", ".##..", ".##..", "..###"],
}
ARROW = 7  # columns of a triangle; it is twice as high
ARROW_TOP = BUTTON_HEIGHT // 2 - ARROW
BAR = 3


def fill(pixels, left, top, width, height, colour):
    for x in range(left, left + width):
        for y in range(top, top + height):
            pixels[x, y] = colour


def left_arrow(pixels, left):
    for column in range(ARROW):
        fill(pixels, left + column, ARROW_TOP + ARROW - 1 - column, 1, 2 + 2 * column, INK)


def right_arrow(pixels, left):
    for column in range(ARROW):
        fill(pixels, left + ARROW - 1 - column, ARROW_TOP + ARROW - 1 - column, 1,
             2 + 2 * column, INK)


def bar(pixels, left):
    fill(pixels, left, ARROW_TOP, BAR, 2 * ARROW, INK)


def word(pixels, text, left, top):
    for letter in text:
        rows = LETTERS[letter]
        for y, row in enumerate(rows):
            for x, cell in enumerate(row):
                if cell == "#":
                    pixels[left + x, top + y] = INK
        left += len(rows[0]) + 1


def outlined(pixels, rects, inside, edge):
    """Rectangles in one colour with a one-pixel border of another around their union."""
    for left, top, width, height in rects:
        fill(pixels, left - 1, top - 1, width + 2, height + 2, edge)
    for left, top, width, height in rects:
        fill(pixels, left, top, width, height, inside)


def draw_first(pixels):
    bar(pixels, 14)
    left_arrow(pixels, 14 + BAR + 1)


def draw_last(pixels):
    right_arrow(pixels, 15)
    bar(pixels, 15 + ARROW + 1)


def draw_previous(pixels):
    left_arrow(pixels, 17)


def draw_next(pixels):
    right_arrow(pixels, 17)


def draw_exit(pixels):
    word(pixels, "Exit", 9, 7)


def draw_add(pixels):
    outlined(pixels, [(14, 10, 14, 4), (19, 5, 4, 14)], GREEN, DARK_GREEN)


def draw_delete(pixels):
    outlined(pixels, [(14, 10, 14, 4)], RED, DARK_RED)


BUTTONS = [
    ("first.png", 40, draw_first),
    ("last.png", 41, draw_last),
    ("previous.png", 41, draw_previous),
    ("next.png", 41, draw_next),
    ("exit.png", 41, draw_exit),
    ("add.png", 41, draw_add),
    ("delete.png", 41, draw_delete),
]


def draw_buttons():
    for name, width, paint in BUTTONS:
        image = Image.new("RGB", (width, BUTTON_HEIGHT), FACE)
        pixels = image.load()
        for y in [*range(STRIP), *range(BUTTON_HEIGHT - STRIP, BUTTON_HEIGHT)]:
            for x in range(width):
                pixels[x, y] = CHECK_DARK if (x + y) % 2 == 0 else CHECK_LIGHT
        paint(pixels)
        save_palette(to_palette(image, sorted(set(image.getdata()))), name, 8)


if __name__ == "__main__":
    draw_icons()
    draw_logo()
    draw_buttons()
