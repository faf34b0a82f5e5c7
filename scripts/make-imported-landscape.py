#!/usr/bin/env python3
"""Makes the land prefab that the editor's landscape import fills: the
prefab data/UIData/themes/shared/land/ImportedLandscape.lnd, a root with
four texture nodes that cover the world's quadrants (top left, top right,
bottom right, bottom left of an 8192 x 4096 world centred on the origin),
and the four placeholder pictures ImportedLandscape_{TL,TR,BR,BL}.png
under data/UIData/themes/shared/textures/ that an import overwrites: empty
sky above, a strip of plain ground at the bottom. The resource list names
them as prefab 27 and textures 7 to 10. Run from the tree's root; the
output is the same bytes every time."""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
from pngwrite import png  # noqa: E402

THEMES = 'data/UIData/themes/shared'
ROOT_TYPE, TEXTURE_NODE_TYPE, TEXTURE_TYPE = 2001, 2005, 3002
FIRST_TEXTURE = 7
QUADRANTS = [('TL', -2048, 1024), ('TR', 2048, 1024), ('BR', 2048, -1024), ('BL', -2048, -1024)]
PICTURE_W, PICTURE_H = 64, 32


def node_base(name, extra):
    base = {
        'm_Colour': {'a': 1.0, 'b': 1.0, 'g': 1.0, 'r': 1.0},
        'm_Name': name,
        'm_RenderPriority': 10,
        'm_Tier': 2,
        'm_Translation': {'x': 0, 'y': 0, 'z': 0},
        'm_bActive': True,
        'm_bAllowVehicleSpawns': False,
        'm_bBakeable': True,
        'm_bClickable': True,
        'm_bEditable': True,
        'm_bInvisible': False,
        'm_bParentActive': True,
    }
    base.update(extra)
    return base


def prefab():
    root_id = (ROOT_TYPE << 16) | 1
    graph = {'Node_[0]': {'WSIDBase': {'m_ID': root_id},
                          'WS_SGNodeBase': node_base('ImportedLandscapeRoot', {}),
                          'WS_SGNodeRoot': {'nothing_here_yet': 0}}}
    for i, (name, x, y) in enumerate(QUADRANTS):
        graph['Node_[%d]' % (i + 1)] = {
            'WSIDBase': {'m_ID': (TEXTURE_NODE_TYPE << 16) | (i + 2)},
            'WS_SGNodeBase': node_base('ImportedLandscape_' + name, {
                'ParentID': root_id,
                'm_Bounds': {'Bottom': -1024.0, 'Left': -2048.0, 'Right': 2048.0, 'Top': 1024.0},
                'm_ResID': (TEXTURE_TYPE << 16) | (FIRST_TEXTURE + i),
                'm_Translation': {'x': x, 'y': y, 'z': 0},
            }),
            'WS_SGNodeTexture': {'m_bIndestructible': False, 'm_bWorldTextureSilhouette': False},
        }
    graph['nodeloop'] = len(QUADRANTS) + 1
    return {
        'prefab': {'description': 'The landscape an imported picture makes', 'name': 'ImportedLandscape',
                   'themeID': 0, 'title': 'Zarns P.Q.X World Editor Prefab File', 'type': 3003, 'version': 1.0},
        'scenegraph': graph,
    }


def placeholder(bottom):
    def px(x, y):
        if bottom and y >= PICTURE_H - 6:
            return (112, 84, 52, 255) if y > PICTURE_H - 6 else (84, 140, 60, 255)
        return (0, 0, 0, 0)
    return px


with open(THEMES + '/land/ImportedLandscape.lnd', 'w', newline='\n') as f:
    f.write(json.dumps(prefab(), indent=3, sort_keys=True) + '\n')
for name, _, y in QUADRANTS:
    png(THEMES + '/textures/ImportedLandscape_%s.png' % name, PICTURE_W, PICTURE_H, placeholder(y < 0))
