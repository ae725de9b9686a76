"""Property lists: the screen kit's style, the network version table, the
more-games lists and the particle effects."""

import plistlib

from . import images as im
from .fonts import FONT_NAME

# Game key -> name key in the string tables, picture, bundle identifier, NEW.
MORE_GAMES = [
    ("GameQuorvin", "moregames-quorvin.png", "com.plinvo.quorvin", (232, 56, 64), "Q", False),
    ("GameVorlana", "moregames-vorlana.png", "com.plinvo.vorlana", (46, 184, 84), "V", True),
    ("GameCheckers", "moregames-checkers.png", "com.plinvo.checkers", (40, 120, 230), "C", False),
]
MORE_GAMES_DIR = "MoreGames"


def write_plist(writer, rel, value):
    writer.text_file(rel, plistlib.dumps(value, sort_keys=False).decode("utf-8"))


def write_config(writer):
    font = FONT_NAME
    write_plist(writer, "BalsamiqConfig.plist", {
        "FontName": {"en": font, "de": font},
        "LableFontScale": {"en": 1.0, "de": 0.9},
        "ButtonNormalTextColor": "255, 255, 255",
        "ButtonSelectTextColor": "255, 240, 190",
        "TextInputColor": "58, 46, 92",
        "NormalTextShadowColor": "60, 40, 90",
        "SeleteTextShadowColor": "40, 20, 60",
        "LabelTextShadowColor": "255, 255, 255",
    })
    write_plist(writer, "RemoteConnectionVersion.plist", {"Quorvin": 7001, "Ludo": 7001})


def write_more_games(writer):
    for family in ("iPhone", "iPad"):
        rows = []
        for key, picture, bundle, colour, letter, new in MORE_GAMES:
            rows.append([key, picture, "", bundle, "", new])
        write_plist(writer, f"{family}/LinkInfo.plist", {"Version": 1, "CopyDir": MORE_GAMES_DIR, "MoreGame": rows})
    done = set()
    for key, picture, bundle, colour, letter, new in MORE_GAMES:
        if picture not in done:
            done.add(picture)
            writer.picture(f"{MORE_GAMES_DIR}/{picture}", 80, 80, im.tile(colour, letter))


def particle(texture, **settings):
    base = {
        "maxParticles": 60, "angle": 90.0, "angleVariance": 360.0, "duration": -1.0,
        "blendFuncSource": 770, "blendFuncDestination": 1,
        "startColorRed": 1.0, "startColorGreen": 0.85, "startColorBlue": 0.3, "startColorAlpha": 1.0,
        "startColorVarianceRed": 0.0, "startColorVarianceGreen": 0.1, "startColorVarianceBlue": 0.1,
        "startColorVarianceAlpha": 0.0,
        "finishColorRed": 1.0, "finishColorGreen": 0.4, "finishColorBlue": 0.1, "finishColorAlpha": 0.0,
        "finishColorVarianceRed": 0.0, "finishColorVarianceGreen": 0.0, "finishColorVarianceBlue": 0.0,
        "finishColorVarianceAlpha": 0.0,
        "startParticleSize": 12.0, "startParticleSizeVariance": 4.0,
        "finishParticleSize": 4.0, "finishParticleSizeVariance": 0.0,
        "sourcePositionx": 0.0, "sourcePositiony": 0.0,
        "sourcePositionVariancex": 4.0, "sourcePositionVariancey": 4.0,
        "rotationStart": 0.0, "rotationStartVariance": 0.0, "rotationEnd": 0.0, "rotationEndVariance": 0.0,
        "emitterType": 0, "gravityx": 0.0, "gravityy": 0.0, "speed": 40.0, "speedVariance": 10.0,
        "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
        "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
        "particleLifespan": 0.8, "particleLifespanVariance": 0.3,
        "textureFileName": texture,
    }
    base.update(settings)
    return base


def write_particles(writer):
    effects = {
        # A ring of sparks turning round a chosen piece.
        "PiecesFocus.plist": particle("fire.png", emitterType=1, maxParticles=40, maxRadius=18.0,
                                      maxRadiusVariance=2.0, minRadius=14.0, rotatePerSecond=180.0,
                                      rotatePerSecondVariance=20.0, startParticleSize=8.0, particleLifespan=0.6),
        # Stars bursting upwards for the winner.
        "GameWin.plist": particle("image_star.png", maxParticles=200, duration=2.0, speed=180.0, speedVariance=60.0,
                                  gravityy=-200.0, startParticleSize=16.0, startColorRed=1.0, startColorGreen=1.0,
                                  startColorBlue=0.5, rotationEnd=360.0, particleLifespan=1.5),
        # A soft glow under the pieces.
        "PiecesBg.plist": particle("fire.png", maxParticles=30, speed=8.0, startParticleSize=20.0,
                                   finishParticleSize=24.0, startColorAlpha=0.5, particleLifespan=1.0),
        # A short trail behind a moving piece.
        "PiecesMove.plist": particle("fire.png", maxParticles=40, speed=15.0, startParticleSize=10.0,
                                     particleLifespan=0.4, particleLifespanVariance=0.1),
        # A small burst where a piece lands.
        "MoveFinish.plist": particle("image_star.png", maxParticles=30, duration=0.3, speed=90.0,
                                     startParticleSize=10.0, particleLifespan=0.5),
    }
    for name, value in effects.items():
        write_plist(writer, name, value)
    writer.picture("image_star.png", 16, 16, im.star)
    writer.picture("fire.png", 16, 16, im.fire)
    writer.picture("ludGrid.png", 8, 8, im.marker)


def write_all(writer):
    write_config(writer)
    write_more_games(writer)
    write_particles(writer)
