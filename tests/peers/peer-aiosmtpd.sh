# aiosmtpd (python3-aiosmtpd) as the mail server on 127.0.0.1:25; every mail it
# accepts is kept in $QVX_SMTP_MAILS by tests/peers/smtpsink.py (N.env with
# HELO, sender and recipients, N.eml with the data, N.done when complete).
# Debian's module is for Debian's own interpreter, whatever else is on the PATH.
/usr/bin/python3 -c 'import aiosmtpd' 2>/dev/null || { echo "python3-aiosmtpd is not installed" >&2; return 1; }
export QVX_SMTP_MAILS="$PEER_TMP/smtp-mails"
mkdir -p "$QVX_SMTP_MAILS"
timeout 1800 /usr/bin/python3 "$HERE/smtpsink.py" "$QVX_SMTP_MAILS" &
PEER_PIDS+=($!)
wait_tcp 127.0.0.1 25
