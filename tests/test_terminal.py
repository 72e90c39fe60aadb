"""The dialogue as a user meets it, typed into a real terminal (tmux)."""
import os
import shlex
import signal
import tempfile
import unittest

import harness
from harness import WAVE_PROMPTS, ripples_in_terminal, viewable_window, wait_until, wait_until_reading_standard_input

# As the terminal shows them: the pane drops the trailing blank.
PROMPTS = [p.rstrip() for p in WAVE_PROMPTS]


class Dialogue(unittest.TestCase):
    def setUp(self):
        self.x, self.term = ripples_in_terminal(self, harness.BINARY, '; echo "exit status $?"; sleep 60')

    def test_each_prompt_waits_on_screen_for_its_answer(self):
        t = self.term
        t.wait_for("How many waves would you like ?")
        pid = t.command_pid()
        reads = wait_until_reading_standard_input(pid, harness.BINARY)
        self.assertEqual(t.last_line(), "How many waves would you like ?")
        t.type("1", "Enter")
        for prompt, answer in zip(PROMPTS, ["50", "5", "2", "160", "100"]):
            t.wait_for(prompt)
            reads = wait_until_reading_standard_input(pid, harness.BINARY, reads)
            self.assertEqual(t.last_line(), prompt, "the prompt waits for its answer")
            if answer == "50":
                self.assertIn("Enter some information about wave number : 1\n", t.screen())
                # an empty line is read, and leaves the question waiting, with no new prompt
                t.type("Enter")
                reads = wait_until_reading_standard_input(pid, harness.BINARY, reads)
                self.assertEqual(t.screen().count(prompt), 1)
                self.assertNotIn(PROMPTS[1], t.screen())
            t.type(answer, "Enter")
        # the window opens; Esc ends the run
        wait_until(lambda: viewable_window(self.x), 10, "no 320x200 window appeared")

        def ended():
            if "exit status" in t.screen():
                return True
            harness.press(self.x, "Escape")
            return False
        wait_until(ended, 10, "Esc did not end ripples", every=0.2)
        lines = [line for line in t.screen().splitlines() if line.strip()]
        # nothing is printed after the graphics mode is left
        self.assertEqual(lines[-2:], [PROMPTS[-1] + " 100", "exit status 0"])


class Background(unittest.TestCase):
    def test_message_from_the_background_stops_it_as_any_program(self):
        # With `stty tostop` the terminal stops a background job that writes
        # to it: the kernel raises SIGTTOU and restarts the write after a
        # handler, so a handler that only took note would spin for ever.
        x = harness.Xvfb()
        self.addCleanup(x.stop)
        home = tempfile.TemporaryDirectory()
        self.addCleanup(home.cleanup)
        with open(os.path.join(home.name, ".allegrorc"), "w") as f:
            f.write("[graphics]\ngfx_card = XWNI\n")  # a warning on standard error once the dialogue is over
        pid_file = os.path.join(home.name, "pid")
        program = " ".join(shlex.quote(a) for a in harness.command(harness.BINARY))
        script = "set -m; stty tostop; echo 0 | %s >/dev/null & echo $! > %s; wait; sleep 60" % (program, pid_file)
        term = harness.Terminal("bash -c " + shlex.quote(script), dict(x.env, HOME=home.name))
        self.addCleanup(term.stop)
        pid = int(wait_until(lambda: os.path.exists(pid_file) and open(pid_file).read().strip(), 10,
                             "the job did not start"))
        self.addCleanup(lambda: os.path.exists("/proc/%d" % pid) and os.kill(pid, signal.SIGKILL))
        wait_until(lambda: harness.proc_stat(pid)[0] == "T", 10, "the background job did not stop")


if __name__ == "__main__":
    unittest.main()
