#!/usr/bin/env python3
"""The page server of scripts/forget-site: serves the working folder on 127.0.0.1 and logs each
request with the host it was sent to and the cookies it carried.

    forget_site_server.py PORT       (from the folder that holds the pages)

/set.html comes with a cookie from the server for the host it was asked of; /cached.css and
/page.html may be kept in the browser's cache for a day (a request for them that the log does not
show was served from the cache); /report answers 204.
"""

import http.server
import sys

import keep_sites_server

CACHED = ("/cached.css", "/page.html")


class Handler(keep_sites_server.Handler):
    """keep_sites_server's pages, of which the cached ones may be kept for a day."""

    def cache_control(self):
        return "max-age=86400" if self.path.startswith(CACHED) else "no-store"


def main(argv=None):
    args = sys.argv[1:] if argv is None else argv
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    http.server.ThreadingHTTPServer(("127.0.0.1", int(args[0])), Handler).serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
