# A network where one host never answers: 203.0.113.1/24 on one end of a veth
# pair, and 203.0.113.99 bound to a hardware address that nobody has, so
# packets to it leave and nothing ever comes back (no refusal, no
# unreachable report). (A dummy link would do the same; this kernel has none.)
ip link add qvxhole0 type veth peer name qvxhole1 &&
  ip addr add 203.0.113.1/24 dev qvxhole0 &&
  ip link set qvxhole0 up && ip link set qvxhole1 up &&
  ip neigh replace 203.0.113.99 lladdr 02:00:5e:71:13:99 dev qvxhole0 nud permanent
