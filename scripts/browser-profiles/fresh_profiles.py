#!/usr/bin/env python3
"""What a seed picks for one run of fresh profiles (scripts/browser-coverage): the port the pages
are served on, which names the sites' storage folders (http_127.0.0.1_PORT...), and the Firefox
profile's folder name, made as Firefox makes one (8 random characters and ".default-release").

    fresh_profiles.py SEED      prints "PORT FOLDER"
"""

import random
import sys

FIRST_PORT = 48200
PORTS = 700
NAME_CHARACTERS = "abcdefghijklmnopqrstuvwxyz0123456789"


def picks(seed):
    """(port, Firefox profile folder) for a seed, the same for the same seed."""
    r = random.Random(seed)
    port = FIRST_PORT + r.randrange(PORTS)
    return port, "".join(r.choice(NAME_CHARACTERS) for _ in range(8)) + ".default-release"


def main(argv=None):
    args = sys.argv[1:] if argv is None else argv
    if len(args) != 1 or not args[0].isdigit():
        print(__doc__, file=sys.stderr)
        return 2
    port, folder = picks(int(args[0]))
    print(port, folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
