#!/usr/bin/env python3
"""Writes app/data/scenes/composer.part.json: the design composer's screen in the main scene (its
design area, colour buttons, category tabs, the list of design items, the drag holder, the removal
zone and the limit pop-up) and the main menu's button that opens it. Layout in the canvas's
reference units (1080 x 1920).

    scripts/make_composer_part.py
"""
import json
import os

C = "Canvas/Main Menu/Composer"
LIST = C + "/List/RectListMarker/ListMarker"
AREA = C + "/Design Frame/Design Area"
TEAL = [60/255, 135/255, 133/255, 1]
DARK = [0.16, 0.2, 0.22, 1]

def rect(size, pos=(0, 0), amin=(0.5, 0.5), amax=None, pivot=None):
    r = {"anchorMin": list(amin), "anchorMax": list(amax or amin), "anchoredPosition": list(pos), "size": list(size)}
    if pivot: r["pivot"] = list(pivot)
    return r

def stretch():
    return {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}

def text(name, t, size, r=None, color=DARK, align="middleCenter", style=None, raycast=False, key=None):
    """A label; with a key, ReplaceUI fills it from the interface language's file."""
    c = {"type": "Text", "text": t, "fontSize": size, "alignment": align, "color": color, "raycastTarget": raycast}
    if style: c["fontStyle"] = style
    components = [c]
    if key: components.append({"type": "ReplaceUI", "key": key, "arabicStyle": "rtl"})
    return {"name": name, "rect": r or stretch(), "components": components}

def button(name, label, r, calls, color=(1, 1, 1, 1), label_color=DARK, size=38, key=None):
    return {"name": name, "rect": r, "components": [{"type": "Image", "color": list(color)},
            {"type": "Button", "onClick": calls}], "children": [text("Label", label, size, color=label_color, key=key)]}

def call(target, op, *args):
    c = {"target": target, "call": op}
    if args: c["args"] = list(args)
    return c

# name, category, picture, word on the design
items = [
    ("Rocket", "Marker", "pictures/composer/Rocket.jpg", None),
    ("Siren Wagon", "Marker", "pictures/composer/Siren_Wagon_Frenzy.jpg", None),
    ("Merry Eggling", "Marker", "pictures/composer/The_Merry_Eggling.jpg", None),
    ("Red Shirt", "T-Shirt", "pictures/composer/shirt_red.png", None),
    ("Navy Shirt", "T-Shirt", "pictures/composer/shirt_navy.png", None),
    ("Yellow Shirt", "T-Shirt", "pictures/composer/shirt_yellow.png", None),
    ("Hello", "Text", None, "HELLO"),
    ("Vestro", "Text", None, "VESTRO"),
    ("Star", "Text", None, "\u2605"),
]

# The shirt bases' captions are colour names and follow the language; prints and words are names.
caption_keys = {"Red Shirt": "composer_shirt_red", "Navy Shirt": "composer_shirt_navy",
                "Yellow Shirt": "composer_shirt_yellow"}

def item(name, cat, sprite, word):
    path = LIST + "/" + name
    image = {"type": "Image", "sprite": sprite} if sprite else {"type": "Image", "color": [1, 1, 1, 0.01]}
    children = [{"name": "Frame", "rect": rect((210, 40), (0, -125)), "components": [
        {"type": "Image", "color": [1, 1, 1, 0.85]}], "children": [text("Caption", name, 24, key=caption_keys.get(name))]}]
    if word:
        children.append(text("Word", word, 46 if len(word) > 1 else 120, color=[0.85, 0.2, 0.25, 1], style="bold"))
    return {"name": name, "tag": "drag", "active": cat == "Marker",
            "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "size": [190, 190]},
            "components": [image, {"type": "CanvasGroup"},
                           {"type": "Button", "onClick": [call(path, "pilihObject.pilihObjectDrag")]},
                           {"type": "pilihObject", "categori": cat, "PopUp": C + "/Limit PopUp", "bgCrop": AREA},
                           {"type": "dragHendeler", "enabled": False, "PO": path, "delPopUp": C + "/Remove Zone",
                            "tempParent": C + "/TempParent", "sr": C + "/List/RectListMarker"}],
            "children": children}

tabs = [("Designs", "Marker", "composer_designs"), ("Shirts", "T-Shirt", "composer_shirts"),
        ("Texts", "Text", "composer_texts")]
def tab(i, label, cat, key):
    path = C + "/Tabs/" + label
    return {"name": label, "tag": "ButtonHead", "rect": rect((340, 90), (-360 + 360 * i, 0)),
            "components": [{"type": "Image", "color": [1, 1, 1, 0]},
                           {"type": "Button", "onClick": [call(path, "BtnCategoryLayout.pilihCategory", cat)]},
                           {"type": "BtnCategoryLayout", "list": [LIST + "/" + n for n, c, _, _ in items if c == cat],
                            "sb": C + "/List/RectListMarker"}],
            "children": [{"name": "Selected", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
                                                        "size": [-40, 8]},
                          "components": [{"type": "Image", "color": TEAL, "enabled": i == 0}]},
                         text("Caption", label, 36, style="bold" if i == 0 else None,
                              color=TEAL if i == 0 else [203/255, 216/255, 216/255, 1], key=key),
                         {"name": "Back", "rect": stretch(), "components": [{"type": "Image", "color": [1, 1, 1, 0]}]}]}

colours = [(1, 1, 1), (0.98, 0.88, 0.9), (0.86, 0.93, 0.98), (0.88, 0.97, 0.88), (1, 0.96, 0.8), (0.2, 0.22, 0.25)]
def swatch(i, rgb):
    path = C + "/Colours/Colour " + str(i + 1)
    return {"name": "Colour " + str(i + 1), "rect": rect((110, 110), (-375 + 150 * i, 0)),
            "components": [{"type": "Image", "color": [*rgb, 1]},
                           {"type": "Button", "onClick": [call(LIST + "/Rocket", "pilihObject.gantiWarnabackground",
                                                               {"ref": path})]}]}

composer = {
    "name": "Composer", "parent": "Canvas/Main Menu", "active": False, "rect": stretch(),
    "components": [{"type": "Image", "color": [180/255, 217/255, 219/255, 1]}],
    "children": [
        # The pinch resizes the held design; its own object is an empty one, which the R key's turn
        # (a desktop aid of the pinch component) leaves out of sight.
        {"name": "Pinch", "rect": rect((0, 0)), "components": [{"type": "pinchzoomcreator"}]},
        {"name": "Header", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "size": [0, 150]},
         "components": [{"type": "Image", "color": TEAL}],
         "children": [text("Title", "Design your T-shirt", 48, color=[1, 1, 1, 1], style="bold", key="composer_title"),
                      button("Close", "Back", rect((170, 90), (110, 0), (0, 0.5)),
                             [call("Canvas/Main Menu/Catalogue Entry/Open Composer", "composerScreen.close")],
                             color=(1, 1, 1, 0.2), label_color=[1, 1, 1, 1], size=34, key="back"),
                      button("btnReset", "Clear", rect((170, 90), (-110, 0), (1, 0.5)),
                             [call(LIST + "/Rocket", "pilihObject.ResetObj")],
                             color=(1, 1, 1, 0.2), label_color=[1, 1, 1, 1], size=34, key="composer_clear")]},
        {"name": "Design Frame", "rect": rect((860, 900), (0, 335)),
         "components": [{"type": "Image", "color": [1, 1, 1, 0.35]}],
         "children": [{"name": "Design Area", "rect": rect((820, 860)), "components": [{"type": "Image", "color": [1, 1, 1, 1]}],
                       "children": [
                           {"name": "Shirt", "rect": rect((760, 760), (0, -20)),
                            "components": [{"type": "Image", "sprite": "pictures/composer/shirt_outline.png", "raycastTarget": False}]},
                           {"name": "SLotMarker", "rect": rect((420, 520), (0, -60)),
                            "components": [{"type": "Image", "color": [1, 1, 1, 0]},
                                           {"type": "slot", "emptySlot": True, "targetParent": AREA + "/SLotMarker"}]},
                           text("draginfo", "Tap a design below to put it on the shirt", 34, rect((700, 120), (0, -20)),
                                color=[0.45, 0.5, 0.52, 1], key="composer_hint"),
                           {"name": "Text Banner", "active": False, "rect": rect((760, 90), (0, -375)),
                            "components": [{"type": "Image", "color": [1, 1, 1, 0]}],
                            "children": [text("Label", "", 48, color=[0.16, 0.2, 0.22, 1], style="bold")]}]}]},
        {"name": "Actions", "rect": rect((1040, 100), (0, 770), (0.5, 0)),
         "components": [{"type": "getScreenspace", "PImg": C + "/Actions", "rectT": AREA, "PO": LIST + "/Rocket",
                         "instruction": "Canvas/AR Instructions", "savednotif": C + "/Saved Notice",
                         "Preview": "Design Preview 3D", "pm": AREA + "/Text Banner",
                         "pmInput": C + "/Actions/Typed Text/Text", "dragInfo": AREA + "/draginfo",
                         "listMarker": [LIST, AREA + "/SLotMarker"]},
                        {"type": "previewImg", "cam": "Design Preview 3D/Preview Camera",
                         "obj": ["Canvas/Main Menu", "Design Preview 3D", "Canvas/Design Preview"],
                         "trans2d": [LIST + "/" + n for n, _, _, _ in items],
                         "trans3d": ["Design Preview 3D/Holder " + n + "/" + n + " 3D" for n, _, _, _ in items]}],
         "children": [
             {"name": "Typed Text", "rect": rect((330, 90), (-345, 0)),
              "components": [{"type": "Image", "color": [1, 1, 1, 1]},
                             {"type": "Button", "onClick": [call(C + "/Actions/Typed Text", "typedText.focus")]},
                             {"type": "typedText", "label": C + "/Actions/Typed Text/Text", "box": C + "/Actions/Typed Text",
                              "placeholder": C + "/Actions/Typed Text/Placeholder"}],
              "children": [text("Text", "", 30, color=DARK),
                           text("Placeholder", "Your text here", 30, color=[0.55, 0.6, 0.62, 1], key="composer_text_hint")]},
             button("Cancel", "Scan", rect((190, 90), (-60, 0)), [call(C + "/Actions", "getScreenspace.cancelbtnFcn")],
                    color=(1, 1, 1, 1), size=34, key="scan"),
             button("Preview", "3D view", rect((200, 90), (155, 0)), [call(C + "/Actions", "getScreenspace.sampleFcn")],
                    color=(1, 1, 1, 1), size=34, key="composer_preview"),
             button("Save", "Save", rect((200, 90), (370, 0)), [call(C + "/Actions", "getScreenspace.takeScreenshootFcn")],
                    color=TEAL, label_color=[1, 1, 1, 1], size=36, key="save")]},
        {"name": "TempParent", "rect": rect((0, 0)),
         "components": [{"type": "DemoOne", "enabled": False, "cube": C + "/TempParent"}]},
        {"name": "Colours", "rect": rect((900, 120), (0, 630), (0.5, 0)), "children": [swatch(i, c) for i, c in enumerate(colours)]},
        {"name": "Tabs", "rect": rect((1080, 90), (0, 500), (0.5, 0)), "components": [{"type": "Image", "color": [1, 1, 1, 1]}],
         "children": [tab(i, *t) for i, t in enumerate(tabs)]},
        {"name": "List", "rect": rect((1080, 340), (0, 270), (0.5, 0)), "components": [{"type": "Image", "color": [1, 1, 1, 0.6]}],
         "children": [
             {"name": "RectListMarker", "rect": rect((1040, 300), (0, 10)),
              "components": [{"type": "ScrollRect", "content": LIST, "vertical": False,
                              "horizontalScrollbar": C + "/List/List Bar"}, {"type": "RectMask"}],
              "children": [{"name": "ListMarker", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5],
                                                           "size": [1200, 0]},
                            "components": [{"type": "GridLayoutGroup", "cellSize": [190, 190], "spacing": [50, 0],
                                            "padding": [40, 0, 40, 0], "constraint": "fixedRowCount", "constraintCount": 1}],
                            "children": [item(*i) for i in items]}]},
             {"name": "List Bar", "rect": rect((1000, 8), (0, -160)), "components": [{"type": "Scrollbar"}]}]},
        {"name": "Remove Zone", "active": False, "rect": rect((1080, 340), (0, 270), (0.5, 0)),
         "components": [{"type": "Image", "color": [0.85, 0.25, 0.25, 0.85]},
                        {"type": "slot", "emptySlot": True, "targetParent": LIST}],
         "children": [text("Label", "Drop here to take it off the shirt", 40, color=[1, 1, 1, 1], key="composer_remove")]},
        {"name": "Saved Notice", "active": False, "rect": stretch(),
         "components": [{"type": "Image", "color": [0, 0, 0, 0.55]}],
         "children": [{"name": "Panel", "rect": rect((860, 360)), "components": [{"type": "Image", "color": [1, 1, 1, 1]}],
                       "children": [text("Message", "Design saved to your Phone Gallery", 40, rect((760, 160), (0, 60)), key="composer_saved"),
                                    button("OK", "OK", rect((220, 90), (0, -100)),
                                           [call("Canvas/Main Menu/Catalogue Entry/Open Composer", "composerScreen.hide",
                                                 {"ref": C + "/Saved Notice"})], color=(0.95, 0.75, 0.2, 1), key="ok")]}]},
        {"name": "Limit PopUp", "active": False, "rect": stretch(),
         "components": [{"type": "Image", "color": [0, 0, 0, 0.55]}],
         "children": [{"name": "Panel", "rect": rect((860, 420)), "components": [{"type": "Image", "color": [1, 1, 1, 1]}],
                       "children": [text("Message", "Up to three designs fit on one shirt. Drag one off the shirt to make room.",
                                         38, rect((760, 220), (0, 60)), key="composer_limit"),
                                    button("OK", "OK", rect((220, 90), (0, -130)),
                                           [call(LIST + "/Rocket", "pilihObject.closePopUp")], color=(0.95, 0.75, 0.2, 1), key="ok")]}]},
    ],
}

entry = {"name": "Open Composer", "parent": "Canvas/Main Menu/Catalogue Entry",
         "rect": rect((500, 140), (0, -200)),
         "components": [{"type": "Image", "color": [1, 1, 1, 0.9]},
                        {"type": "Button", "onClick": [call("Canvas/Main Menu/Catalogue Entry/Open Composer", "composerScreen.open")]},
                        {"type": "composerScreen", "panel": C, "firstTab": C + "/Tabs/Designs", "firstCategory": "Marker"}],
         "children": [text("Label", "Design a T-shirt", 36, key="composer_open")]}

def counterpart(name, cat, sprite, word):
    if sprite and cat == "Marker":
        c = {"name": name + " 3D", "scale": [1, 0.8, 1],
             "components": [{"type": "SpriteRenderer", "sprite": sprite, "pixelsPerUnit": 320 / 0.198}]}
    elif sprite:
        colour = {"Red Shirt": [0.84, 0.25, 0.23, 1], "Navy Shirt": [0.17, 0.24, 0.43, 1],
                  "Yellow Shirt": [0.95, 0.78, 0.25, 1]}[name]
        c = {"name": name + " 3D", "position": [0, 0, 0.1], "scale": [0.198, 0.198, 0.198],
             "components": [{"type": "MeshRenderer", "mesh": "models/shirt.gltf",
                             "material": {"color": colour, "lit": False, "doubleSided": True}}]}
    else:
        c = {"name": name + " 3D", "components": [{"type": "TextMesh", "text": word, "fontStyle": "bold",
             "characterSize": 0.048 if len(word) > 1 else 0.125, "color": [0.85, 0.2, 0.25, 1]}]}
    return {"name": "Holder " + name, "active": False, "children": [c]}

preview3d = {"name": "Design Preview 3D", "active": False, "children": [
    {"name": "Preview Camera", "components": [{"type": "Camera", "enabled": False, "projection": "orthographic",
                                                "orthographicSize": 1, "nearClip": -5, "farClip": 5,
                                                "backgroundColor": [180/255, 217/255, 219/255, 1], "depth": 5}]},
    {"name": "Shirt", "position": [0, 0.164, 0.5], "scale": [0.396, 0.396, 0.396],
     "components": [{"type": "MeshRenderer", "mesh": "models/shirt.gltf",
                     "material": {"color": [0.97, 0.97, 0.97, 1], "lit": False, "doubleSided": True}}]},
] + [counterpart(*i) for i in items]}

preview_ui = {"name": "Design Preview", "parent": "Canvas", "active": False, "rect": stretch(), "children": [
    {"name": "Bar", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "size": [0, 150]},
     "components": [{"type": "Canvas"}, {"type": "Image", "color": TEAL}],
     "children": [text("Title", "3D preview", 48, color=[1, 1, 1, 1], style="bold", key="composer_preview_title"),
                  button("Close", "Back", rect((170, 90), (110, 0), (0, 0.5)),
                         [call(C + "/Actions", "previewImg.previewBajuClose")],
                         color=(1, 1, 1, 0.2), label_color=[1, 1, 1, 1], size=34, key="back")]}]}

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "data", "scenes", "composer.part.json")
with open(OUT, "w") as f:
    json.dump({"objects": [composer, entry, preview_ui, preview3d]}, f, indent=1, ensure_ascii=False)
    f.write("\n")
