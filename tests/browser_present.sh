# Sourced by the browser tests: whether Debian's Chromium, its driver and
# Selenium with PIL are there; says what is missing.
#   source browser_present.sh; browser_present || exit 77
browser_present() {
  local p
  for p in /usr/bin/chromium /usr/bin/chromedriver; do
    if [[ ! -x $p ]]; then
      echo "$p is not installed (Debian: chromium, chromium-driver): browser test skipped"
      return 1
    fi
  done
  if ! /usr/bin/python3 -c 'import selenium, PIL' 2> /dev/null; then
    echo "Selenium or PIL is not installed for /usr/bin/python3 (Debian: python3-selenium, python3-pil): browser test skipped"
    return 1
  fi
}
