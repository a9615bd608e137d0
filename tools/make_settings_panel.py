#!/usr/bin/env python3
"""Writes content/templates/Settings Panel.json: the settings screen (six sliders, three toggles,
three buttons and the widget without a control) and the button that opens it while paused.

The panel is laid out for a HUD canvas with a 1280 x 720 reference resolution. Run from the
repository root: python3 tools/make_settings_panel.py
"""
import json
import pathlib

CREAM = [1.0, 0.95, 0.84, 1]
GOLD = [0.98, 0.8, 0.45, 1]
DARK = [0.12, 0.09, 0.07, 1]
FILL = [0.85, 0.55, 0.28, 1]


def rect(anchor_min, anchor_max, pos=(0, 0), size=(0, 0), pivot=None):
    r = {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def text(name, words, size, color, align="MiddleLeft", r=None, ident=None):
    t = {"type": "Text", "text": words, "fontSize": size, "color": color, "alignment": align, "raycastTarget": False}
    if ident:
        t["id"] = ident
    return {"name": name, "components": [r or rect((0, 0), (1, 1)), t]}


def slider(label, widget, ident, extra=None):
    """A row: the label on the left, the slider on the right; the widget sits on the slider."""
    w = {"type": widget}
    if extra:
        w.update(extra)
    slider_obj = {
        "name": "Slider",
        "components": [
            rect((0.45, 0.5), (1, 0.5), (0, 0), (-16, 28)),
            {"type": "Slider", "id": ident, "fillRect": "@" + ident + "Fill", "handleRect": "@" + ident + "Handle",
             "targetGraphic": "@" + ident + "HandleImage", "minValue": 0, "maxValue": 1, "value": 0},
        ],
        "children": [
            {"name": "Background", "components": [
                rect((0, 0.25), (1, 0.75)),
                {"type": "Image", "sprite": "hud_bar", "imageType": "Simple", "color": DARK, "raycastTarget": True}]},
            {"name": "Fill Area", "components": [rect((0, 0.25), (1, 0.75), (0, 0), (-24, 0))], "children": [
                {"name": "Fill", "components": [
                    {"type": "RectTransform", "id": ident + "Fill", "anchorMin": [0, 0], "anchorMax": [0, 1],
                     "sizeDelta": [24, 0]},
                    {"type": "Image", "sprite": "hud_bar", "imageType": "Simple", "color": FILL,
                     "raycastTarget": False}]}]},
            {"name": "Handle Slide Area", "components": [rect((0, 0), (1, 1), (0, 0), (-24, 0))], "children": [
                {"name": "Handle", "components": [
                    {"type": "RectTransform", "id": ident + "Handle", "anchorMin": [0, 0], "anchorMax": [0, 1],
                     "sizeDelta": [24, 4]},
                    {"type": "Image", "id": ident + "HandleImage", "sprite": "hud_ring", "imageType": "Simple",
                     "color": GOLD, "raycastTarget": True}]}]},
        ],
    }
    if widget == "Settings_VillagersUICircleSize":  # its slider is set in the editor, not found on its object
        row_widget = dict(w, slider="@" + ident)
        return {"name": label, "components": [rect((0, 1), (1, 1), (0, 0), (0, 52), (0.5, 1)), row_widget],
                "children": [text("Label", label, 20, CREAM, r=rect((0, 0), (0.45, 1), (8, 0), (-8, 0))), slider_obj]}
    slider_obj["components"].append(w)
    return {"name": label, "components": [rect((0, 1), (1, 1), (0, 0), (0, 52), (0.5, 1))],
            "children": [text("Label", label, 20, CREAM, r=rect((0, 0), (0.45, 1), (8, 0), (-8, 0))), slider_obj]}


def toggle(label, widget, ident):
    return {"name": label, "components": [rect((0, 1), (1, 1), (0, 0), (0, 52), (0.5, 1))], "children": [
        text("Label", label, 20, CREAM, r=rect((0, 0), (1, 1), (8, 0), (-80, 0), (0, 0.5))),
        {"name": "Toggle", "components": [
            rect((1, 0.5), (1, 0.5), (-36, 0), (40, 40)),
            {"type": "Image", "id": ident + "Box", "sprite": "hud_badge", "imageType": "Simple", "color": DARK,
             "raycastTarget": True},
            {"type": "Toggle", "id": ident, "targetGraphic": "@" + ident + "Box", "graphic": "@" + ident + "Check",
             "isOn": True},
            {"type": widget},
        ], "children": [
            {"name": "Check", "components": [
                rect((0.5, 0.5), (0.5, 0.5), (0, 0), (26, 26)),
                {"type": "Image", "id": ident + "Check", "sprite": "hud_badge", "imageType": "Simple", "color": FILL,
                 "raycastTarget": False}]}]}]}


def button(label, ident, widget=None):
    comps = [rect((0, 1), (1, 1), (0, 0), (-16, 50), (0.5, 1)),
             {"type": "Image", "id": ident + "Image", "sprite": "hud_plate", "imageType": "Simple", "color": [1, 1, 1, 1],
              "raycastTarget": True},
             {"type": "Button", "id": ident, "targetGraphic": "@" + ident + "Image"}]
    if widget:
        comps.append(widget)
    return {"name": label, "components": comps,
            "children": [text("Label", label, 20, CREAM, "MiddleCenter")]}


def column(name, anchor_min, anchor_max, rows):
    return {"name": name, "components": [
        rect(anchor_min, anchor_max, (0, 0), (-24, 0)),
        {"type": "VerticalLayoutGroup", "spacing": 8, "childControlHeight": False, "childControlWidth": True,
         "childForceExpandHeight": False, "childForceExpandWidth": True}], "children": rows}


def main():
    sliders = [
        slider("Ability icons", "Settings_AbilityIconSize", "iconSize", {"minSize": 0.25, "maxSize": 1.32}),
        slider("Nameplates", "Settings_NameplatesSize", "plateSize", {"minSize": 0.3, "maxSize": 2.5}),
        slider("Villager mark", "Settings_VillagersUICircleSize", "villagerSize"),
        slider("Volume", "Settings_GlobalVolume", "volume"),
        slider("Left buttons in", "Settings_OffsetLeftAbilButton_UI", "offsetLeft"),
        slider("Right buttons in", "Settings_OffsetRightAbilButton_UI", "offsetRight"),
    ]
    right = [
        toggle("Vibration", "Settings_EnableVibration", "vibration"),
        toggle("Camera shake", "Settings_EnableCameraShake", "shake"),
        toggle("Frame rate", "Settings_ShowFPS", "fps"),
        button("Reset settings", "reset", {"type": "Settings_ResetSettings", "button": "@reset"}),
        button("Replay tutorial", "tutorial", {"type": "Settings_LoadTutorial", "_button": "@tutorial"}),
        button("Making-of video", "video", {"type": "Credits_Open_GameDevVideoURL", "button": "@video",
                                           "videoURL": "https://hearthward.example/making-of"}),
    ]
    panel = {
        "name": "Panel",
        "components": [
            rect((0.5, 0.5), (0.5, 0.5), (0, 0), (860, 480)),
            {"type": "Image", "sprite": "hud_panel", "imageType": "Simple", "raycastTarget": True},
            {"type": "Settings_SyncDevices"},
        ],
        "children": [
            text("Title", "Settings", 30, GOLD, "MiddleCenter", rect((0, 1), (1, 1), (0, -40), (0, 50))),
            {"name": "Close", "components": [
                rect((1, 1), (1, 1), (-40, -40), (48, 48)),
                {"type": "Image", "id": "closeImage", "sprite": "hud_badge", "imageType": "Simple", "color": FILL,
                 "raycastTarget": True},
                {"type": "Button", "id": "close", "targetGraphic": "@closeImage"}],
             "children": [text("X", "X", 20, DARK, "MiddleCenter")]},
            {"name": "Columns", "components": [rect((0, 0), (1, 1), (0, -30), (-40, -110))], "children": [
                column("Sliders", (0, 0), (0.56, 1), sliders),
                column("Switches", (0.56, 0), (1, 1), right),
            ]},
        ],
    }
    # The window dims the game behind it and takes every touch that misses the panel.
    window = {
        "name": "Settings Window",
        "active": False,
        "components": [
            rect((0, 0), (1, 1)),
            {"type": "Image", "color": [0.02, 0.02, 0.04, 0.7], "raycastTarget": True},
        ],
        "children": [panel],
    }
    opener = {
        "name": "Settings Button",
        "active": False,
        "components": [
            rect((1, 1), (1, 1), (-100, -40), (160, 50)),
            {"type": "Image", "id": "openImage", "sprite": "hud_plate", "imageType": "Simple", "color": [1, 1, 1, 1],
             "raycastTarget": True},
            {"type": "Button", "id": "open", "targetGraphic": "@openImage"},
        ],
        "children": [text("Label", "Settings", 20, CREAM, "MiddleCenter")],
    }
    # The frame-rate display the "Frame rate" switch shows and hides (it hides itself at its first update).
    fps = {
        "name": "Frame Rate",
        "components": [
            rect((0.5, 1), (0.5, 1), (0, -20), (200, 36)),
            {"type": "Text", "text": "", "fontSize": 22, "color": GOLD, "alignment": "MiddleCenter",
             "raycastTarget": False},
            {"type": "FPS_counter_UI_text"},
        ],
    }
    opener["id"] = "openObj"
    window["id"] = "window"
    doc = {
        "format": "hearthward.template",
        "version": 1,
        "root": {
            "name": "Settings Panel",
            "components": [
                rect((0, 0), (1, 1)),
                {"type": "SettingsPanel_UI", "_openButtonObj": "@openObj", "_openButton": "@open",
                 "_closeButton": "@close", "_window": "@window"},
            ],
            "children": [opener, fps, window],
        },
    }
    header = ("// The settings screen, made by tools/make_settings_panel.py (edit that, not this file). Put on a\n"
              "// HUD canvas with a 1280 x 720 reference resolution: the \"Settings\" button shows at the top right\n"
              "// while the game is paused and opens the window: six sliders (sizes, volume, the action-button\n"
              "// columns), three switches (vibration, camera shake, frame rate) and three buttons (reset,\n"
              "// replay the tutorial, the making-of video, whose address is the widget's \"videoURL\"); and the\n"
              "// frame-rate display at the top middle that the frame-rate switch shows.\n")
    out = pathlib.Path("content/templates/Settings Panel.json")
    out.write_text(header + json.dumps(doc, indent=1) + "\n")
    print("wrote", out)


if __name__ == "__main__":
    main()
