"""status-service's page in a real browser (headless Chromium through
chromedriver): it loads without a console error, a status posted by
norrik-send shows within 2 s without a reload, with its fields; statuses
carrying markup show as text and run nothing; a fault chosen on the page
meets the next norrik-send; a page of another origin cannot set one; it
reads in a narrow window and a wide one. Saves a screenshot."""

import functools
import http.server
import os
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "support"))
from status_service import StatusService  # noqa: E402

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select, WebDriverWait
except ImportError:
    sys.exit("%s: needs Selenium (Debian's python3-selenium, found by /usr/bin/python3), run by %s"
             % (os.path.basename(__file__), sys.executable))

NORRIK_SEND = os.environ.get("NORRIK_SEND", "build/tools/norrik-send")
SCREENSHOT = os.environ.get("SCREENSHOT")
HOSTILE = ['<img src=x onerror="window.pwned=1">', "<script>window.pwned=2</script>"]

# Sends a fault change as another origin can: a simple request (no header
# of its own, no preflight), and one with the token header (preflighted).
ATTACK = """<!doctype html><title>elsewhere</title><script>
const target = "http://127.0.0.1:%d/faults.json";
window.tries = Promise.allSettled([
  fetch(target, {method: "POST", mode: "no-cors", headers: {"Content-Type": "text/plain"},
                 body: JSON.stringify({fault: "reset"})}),
  fetch(target, {method: "POST", headers: {"X-Status-Service-Token": "guess", "Content-Type": "application/json"},
                 body: JSON.stringify({fault: "close"})}),
  fetch(target, {method: "DELETE", mode: "no-cors"}),
]).then(results => { window.done = results.map(r => r.status); });
</script>"""


def browser():
    options = Options()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1280,900",
                     "--disable-dev-shm-usage"):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.service = StatusService("--add-user", "ana:pw")
        cls.driver = browser()

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.service.stop()
        cls.scratch.cleanup()

    def send(self, status, *options):
        reply = os.path.join(self.scratch.name, "reply.xml")
        return subprocess.run([NORRIK_SEND, "--connect-to", "status.norrik.example:80:127.0.0.1:%d"
                               % self.service.port, *options, "ana", "pw", status, reply],
                              capture_output=True, text=True, timeout=60)

    def summary_texts(self):
        return [e.text for e in self.driver.find_elements(By.CSS_SELECTOR, "#journal summary .text")]

    def wait_for_text(self, text, seconds=2):
        WebDriverWait(self.driver, seconds, poll_frequency=0.05).until(lambda d: text in self.summary_texts())

    def test_1_loads_clean_and_shows_a_post_within_two_seconds_with_its_fields(self):
        self.driver.get(self.service.page)
        WebDriverWait(self.driver, 5).until(
            lambda d: d.find_element(By.ID, "connection").text.startswith("live"))
        self.assertFalse(self.driver.find_element(By.ID, "empty").get_attribute("hidden"))
        self.assertTrue(self.send("a&b=c+d", "--raw").returncode == 0)
        finished = time.monotonic()
        self.wait_for_text("a")
        self.assertLess(time.monotonic() - finished, 2)
        self.driver.find_element(By.CSS_SELECTOR, "#journal li summary").click()
        # The details are built on the toggle event, which comes after the
        # click returns; the item may also be redrawn, open, once its
        # exchange ends. Read it once its answer is in.
        WebDriverWait(self.driver, 2, poll_frequency=0.05).until(
            lambda d: "answered" in [c.text for c in d.find_elements(By.CSS_SELECTOR, "#journal li dd")])
        item = self.driver.find_element(By.CSS_SELECTOR, "#journal li")
        cells = [c.text for c in item.find_elements(By.CSS_SELECTOR, "table td")]
        self.assertIn("Authorization", cells)
        self.assertIn("Basic ana", cells)
        fields = cells[-4:]
        self.assertEqual(fields, ["status", "a", "b", "c d"])
        self.assertEqual(item.find_element(By.CSS_SELECTOR, "pre.bytes").text, "status=a&b=c+d")
        self.assertNotIn("ana:pw", self.driver.page_source)
        errors = [e for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]
        self.assertEqual(errors, [])

    def test_2_markup_in_a_status_is_text_and_runs_nothing(self):
        self.driver.get(self.service.page)
        for status in HOSTILE:
            self.assertEqual(self.send(status).returncode, 0)
            self.wait_for_text(status)
        for item in self.driver.find_elements(By.CSS_SELECTOR, "#journal summary")[:2]:
            item.click()
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#journal img, #journal script"), [])
        self.assertIsNone(self.driver.execute_script("return window.pwned"))
        self.assertIn(HOSTILE[0], self.driver.find_element(By.ID, "journal").text)

    def test_3_a_fault_chosen_on_the_page_meets_the_next_post(self):
        self.driver.get(self.service.page)
        cases = [("status", "401", "1", 4, "refused the status: 401"), ("reset", "", "1", 3, "no reply came")]
        for kind, value, count, exit_status, said in cases:
            with self.subTest(kind):
                Select(self.driver.find_element(By.ID, "fault-kind")).select_by_value(kind)
                if value:
                    box = self.driver.find_element(By.ID, "fault-value")
                    box.clear()
                    box.send_keys(value)
                count_box = self.driver.find_element(By.ID, "fault-count")
                count_box.clear()
                count_box.send_keys(count)
                self.driver.find_element(By.ID, "fault-set").click()
                WebDriverWait(self.driver, 2).until(
                    lambda d: d.find_elements(By.CSS_SELECTOR, "#faults li"))
                run = self.send("after a fault")
                self.assertEqual(run.returncode, exit_status, run.stdout + run.stderr)
                self.assertIn(said, run.stdout + run.stderr)
                WebDriverWait(self.driver, 2).until(
                    lambda d: not d.find_elements(By.CSS_SELECTOR, "#faults li"))
        notes = [e.text for e in self.driver.find_elements(By.CSS_SELECTOR, "#journal li.control")]
        self.assertTrue(any("fault set from the page: status=401" in n for n in notes), notes)

    def test_4_a_page_of_another_origin_cannot_set_a_fault(self):
        with open(os.path.join(self.scratch.name, "index.html"), "w") as page:
            page.write(ATTACK % self.service.port)
        handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=self.scratch.name)
        elsewhere = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        elsewhere.RequestHandlerClass.log_message = lambda *args: None
        threading.Thread(target=elsewhere.serve_forever, daemon=True).start()
        try:
            self.driver.get("http://127.0.0.1:%d/index.html" % elsewhere.server_address[1])
            WebDriverWait(self.driver, 5).until(lambda d: d.execute_script("return window.done"))
        finally:
            elsewhere.shutdown()
            elsewhere.server_close()
        self.assertEqual(self.service.journal()["faults"], [])
        self.assertEqual([e["note"] for e in self.service.entries("control") if "through" in e["note"]], [])

    def test_5_reads_in_a_narrow_window_and_a_wide_one(self):
        self.driver.get(self.service.page)
        WebDriverWait(self.driver, 5).until(lambda d: len(self.summary_texts()) >= 3)
        for width in (380, 1400):
            with self.subTest(width):
                self.driver.set_window_size(width, 900)
                self.driver.find_element(By.CSS_SELECTOR, "#journal summary").click()
                overflow = self.driver.execute_script(
                    "return document.documentElement.scrollWidth - document.documentElement.clientWidth")
                self.assertLessEqual(overflow, 0)
                self.driver.find_element(By.CSS_SELECTOR, "#journal summary").click()
        self.driver.set_window_size(1280, 1000)
        # The first post, with its fields, open among the others.
        self.driver.find_elements(By.CSS_SELECTOR, "#journal li:not(.control) summary")[-1].click()
        if SCREENSHOT:
            self.assertTrue(self.driver.save_screenshot(SCREENSHOT))


if __name__ == "__main__":
    unittest.main()
