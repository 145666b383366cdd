#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the Orca screen reader with its speech written down instead of sounded: as a
# program, it starts Orca with its settings in a folder of their own and this module as
# its speech server; as that server, it writes each thing Orca says, or its silencing of
# what it said, to the file TAPESTREL_ORCA_SPEECH names, one JSON line each, stamped with
# the time it was said (time.time()).
# Usage: orca_speech.py PREFERENCES-FOLDER DEBUG-LOG (on the session bus with the AT-SPI bus).
import json
import os
import sys
import time

from orca import speechserver


def _write(kind, text="", interrupt=False):
    with open(os.environ["TAPESTREL_ORCA_SPEECH"], "a", encoding="utf-8") as f:
        f.write(json.dumps({"t": time.time(), "kind": kind, "text": text,
                            "interrupt": bool(interrupt)}) + "\n")


class SpeechServer(speechserver.SpeechServer):
    """A synthesizer that writes down what it is asked to say."""

    _server = None

    @staticmethod
    def getFactoryName():
        return "Written speech"

    @staticmethod
    def getSpeechServers():
        return [SpeechServer.getSpeechServer()]

    @staticmethod
    def getSpeechServer(info=None):
        if SpeechServer._server is None:
            SpeechServer._server = SpeechServer()
        return SpeechServer._server

    @staticmethod
    def shutdownActiveServers():
        SpeechServer._server = None

    def getInfo(self):
        return [self.getFactoryName(), "written"]

    def getVoiceFamilies(self):
        return []

    def speak(self, text=None, acss=None, interrupt=True):
        if text:
            _write("speak", text, interrupt)

    def speakCharacter(self, character, acss=None):
        _write("character", character, True)

    def speakKeyEvent(self, event, acss=None):
        _write("key", event.getKeyName(), True)

    def sayAll(self, utteranceIterator, progressCallback):
        for context, _acss in utteranceIterator:
            _write("speak", context.utterance, False)
            progressCallback(context, speechserver.SayAllContext.COMPLETED)

    def stop(self):
        _write("stop")

    def shutdown(self):
        pass

    def reset(self, text=None, acss=None):
        pass


def main():
    prefs, log = sys.argv[1], sys.argv[2]
    # Orca's own start script refuses to run beside another Orca of the same user and
    # stops it with --replace; this one starts Orca itself, so readers run by other
    # sessions of the user are left alone and leave this one alone.
    # Orca's debug log slows every event it handles; it is kept only when asked for
    # (TAPESTREL_ORCA_DEBUG=1), otherwise it holds Orca's errors alone.
    from orca import debug
    debug.debugLevel = debug.LEVEL_INFO if os.environ.get("TAPESTREL_ORCA_DEBUG") == "1" \
        else debug.LEVEL_SEVERE
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(log, "w")
    from orca import orca
    manager = orca.getSettingsManager()
    manager.activate(prefs, {
        "speechServerFactory": "orca_speech", "speechServerInfo": None,
        "enableSpeech": True, "enableBraille": False, "enableSound": False,
        "enableKeyEcho": False, "enableTutorialMessages": False,
    })
    sys.path.insert(0, manager.getPrefsDir())
    return orca.main()


if __name__ == "__main__":
    # Orca loads its speech server by this module's name.
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    sys.exit(main())
