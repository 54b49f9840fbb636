"""What both browser drivers share: the browser's environment for a home folder, and the pages
visited in the same order, the way a person would (typed addresses, one link click, text typed
into a form and the button clicked, one download link clicked).
"""

import os
import time


def browser_env(home, **extra):
    """The process environment with HOME and the XDG folders in `home`, and no display."""
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"), **extra)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def wait_for_file(path, partial_suffix, timeout=15):
    """Whether a download arrived whole: there, not empty, its partial file gone."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.isfile(path) and os.path.getsize(path) > 0 and not os.path.exists(path + partial_suffix):
            return True
        time.sleep(0.2)
    return False


def visit_pages(page, base, downloads, partial_suffix, log):
    """Pages 1-4 below, on a page object with navigate, submit_form, click and wait_done."""
    # 1. The home page, typed; its form submitted; the download link clicked.
    page.navigate(f"{base}/index.html")
    page.submit_form("hello sweepora")
    page.click("#download")
    target_file = os.path.join(downloads, "download.bin")
    if wait_for_file(target_file, partial_suffix):
        log(f"downloaded {target_file}")
    else:
        log(f"download.bin did not arrive in {downloads} (listing: {os.listdir(downloads) if os.path.isdir(downloads) else 'none'})")
    # 2. The adult page, typed; a search for the adult address typed into its form.
    page.navigate(f"{base}/xxx-video.html")
    page.submit_form("hot xxx-video clips")
    # 3. The news page, reached by clicking a link on the adult page (a link visit whose
    #    referrer is the adult page).
    page.click("#to-news")
    page.wait_done(f"{base}/news.html")
    page.submit_form("weather tomorrow")
    # 4. The page that is bookmarked next, typed.
    page.navigate(f"{base}/bookmarked.html")
    page.submit_form("bookmarked note")
